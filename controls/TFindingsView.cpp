/*
 * A widget that shows the findings of a computation: a red, word-wrapped headline over a
 * read-only, unwrapped text list at least kListMinimumHeight pixels high, and a button that saves
 * both to a file. It starts hidden; SetFindings fills both parts and shows the widget only when
 * either text is nonempty. saveClicked opens TSaveDialog in the documents folder with the proposed
 * name and hands the chosen path to SaveTo, which reports its own failure.
 */
#include "controls/TFindingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "controls/TSaveDialog.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/KnownFolders.h"
#include "platform/MessageDialog.h"

namespace rendo {

namespace {
// About five lines of the list: enough to see what it is about; the rest
// scrolls.
constexpr int kListMinimumHeight = 72;
}  // namespace

TFindingsView::TFindingsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FindingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_headline = new QLabel(this);
    m_headline->setObjectName(QStringLiteral("lblFindings"));
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setWordWrap(true);
    m_headline->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(m_headline);
    auto* row = new QHBoxLayout;
    m_list = new QPlainTextEdit(this);
    m_list->setObjectName(QStringLiteral("memoFindings"));
    m_list->setReadOnly(true);
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setMinimumHeight(kListMinimumHeight);
    // Tab moves focus out of the list.
    m_list->setTabChangesFocus(true);
    row->addWidget(m_list, 1);
    m_save = new QPushButton(QStringLiteral("一覧を保存(&L)..."), this);
    m_save->setObjectName(QStringLiteral("btnSaveFindings"));
    // Not an auto-default button, so pressing Enter in the surrounding dialog does not start a
    // save.
    m_save->setAutoDefault(false);
    row->addWidget(m_save, 0, Qt::AlignBottom);
    // Stretch 1: extra height goes to the list row, not the headline.
    layout->addLayout(row, 1);
    connect(m_save, &QPushButton::clicked, this, &TFindingsView::saveClicked);
    m_proposedName = QStringLiteral("確認が必要な資産.txt");
    hide();
}

void TFindingsView::SetFindings(const QString& headline, const QString& list) {
    m_headline->setText(headline);
    m_list->setPlainText(list);
    setVisible(!headline.isEmpty() || !list.isEmpty());
}

QString TFindingsView::Headline() const {
    return m_headline->text();
}

QString TFindingsView::List() const {
    return m_list->toPlainText();
}

bool TFindingsView::SaveTo(const QString& path) const {
    // Headline, a blank line, the list and a final newline, converted from UTF-8 to code page 932
    // before writing.
    const std::string text = (Headline() + QStringLiteral("\n\n") + List()).toStdString() + "\n";
    try {
        platform::writeFileAtomically(path.toStdString(), platform::utf8ToCp932(text));
    } catch (const std::exception& e) {
        platform::showMessage("一覧を保存できませんでした。\n" + path.toStdString() +
                                  "\n理由: " + platform::systemReasonOf(e),
                              platform::MsgType::Error);
        return false;
    }
    return true;
}

void TFindingsView::saveClicked() {
    TSaveDialog::TOptions options;
    options.title = QStringLiteral("一覧の保存");
    options.folder = QString::fromStdString(platform::KnownFolders::documents());
    options.filter = TSaveDialog::QtFilter(QStringLiteral("テキストファイル (*.txt)|*.txt"));
    options.defaultSuffix = QStringLiteral("txt");
    options.proposedName = m_proposedName;
    if (const std::optional<QString> chosen = TSaveDialog::GetSaveFileName(window(), options)) {
        // The result is not needed here because SaveTo has already shown a message when it failed.
        // A cancelled dialog gives no path, and nothing is written.
        SaveTo(*chosen);
    }
}

}  // namespace rendo
