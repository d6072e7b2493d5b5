/*
 * Builds a host-picking dialog and reads host names from a hosts-format file. The constructor
 * fills a list and selects the entry that matches the current server, ignoring case, or else the
 * first row. OK or a double click accepts, and SelectedHost then reads the current item. HostNames
 * is static and builds such a list, with the earlier choice first when the file lacks it.
 */
#include "dialogs/TServerComputerBox.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace rendo {

TServerComputerBox::TServerComputerBox(const QStringList& hosts, const QString& current,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TServerComputerBox"));
    setWindowTitle(QStringLiteral("コンピュータの選択"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral(
        "サーバーのコンピュータを選択して下さい。サーバーのコンピュータがリストに無い場合は、"
        "[ｷｬﾝｾﾙ]を押してコンピュータ名を入力して下さい。"));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstComputer"));
    m_list->addItems(hosts);
    // MatchFixedString compares the whole text without case, so "SERVER1" selects "server1".
    const auto found = m_list->findItems(current, Qt::MatchFixedString);
    // With no match, row 0 is chosen; on an empty list that leaves no current item.
    m_list->setCurrentRow(found.isEmpty() ? 0 : m_list->row(found.front()));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // OK is disabled for an empty list, where SelectedHost would return an empty string.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!hosts.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(360, 300);
}

QString TServerComputerBox::SelectedHost() const {
    return m_list->currentItem() ? m_list->currentItem()->text() : QString();
}

QStringList TServerComputerBox::HostNames(const QString& hostsFile, const QString& previous) {
    QStringList names;
    QFile file(hostsFile);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        while (!file.atEnd()) {
            QString line = QString::fromUtf8(file.readLine());
            line = line.left(line.indexOf(QLatin1Char('#')) < 0 ? line.size()
                                                                : line.indexOf(QLatin1Char('#')));
            const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
            // Field 0 is the address; each later field is a name or alias, added once regardless
            // of case.
            for (int i = 1; i < fields.size(); ++i) {
                if (!names.contains(fields[i], Qt::CaseInsensitive)) {
                    names << fields[i];
                }
            }
        }
    }
    // The previous server, trimmed, goes first unless a case-insensitive match is already listed.
    // An unreadable file yields just that one name, or nothing.
    if (!previous.trimmed().isEmpty() && !names.contains(previous.trimmed(), Qt::CaseInsensitive)) {
        names.prepend(previous.trimmed());
    }
    return names;
}

}  // namespace rendo
