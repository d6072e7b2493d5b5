/*
 * Presents the platform's messages with Qt widgets. Install registers Present as the message
 * presenter. Present builds a QMessageBox from the request: an icon by type, the caption or else
 * the application's name, text prepared by DisplayText, and buttons by the request's set; it then
 * turns the answer into a MsgResult. LoadJapaneseTranslation loads Qt's own Japanese texts once
 * and adds TQtTextsTranslator on top. ShowInformation goes through the platform call, while
 * ShowList builds its own fixed-size dialog with a list of lines above a red text.
 */
#include "controls/TMessageBox2.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/TQtTextsTranslator.h"
#include "platform/FrameworkSettings.h"

namespace rendo {

using platform::MsgButtons;
using platform::MsgResult;
using platform::MsgType;

namespace {
// A message line consisting of exactly this marker is replaced by a link to the configured option
// URL and makes the whole message rich text.
constexpr const char* kUrlLine = "[_URL_Opt_]";
// A message box keeps to about half of a small screen; a longer text shows
// its first lines and the rest in the details.
constexpr int kMaxLinesShown = 24;
// Example: a 30-line text exceeds 24, so its first 16 lines are shown with a note about the other
// 14, and all 30 go to the details.
constexpr int kLinesBeforeDetails = 16;

// Information, and any value not listed, gets the information icon.
QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
        case MsgType::Warning:
            return QMessageBox::Warning;
        case MsgType::Error:
            return QMessageBox::Critical;
        case MsgType::Confirmation:
            return QMessageBox::Question;
        case MsgType::Information:
            break;
    }
    return QMessageBox::Information;
}
}  // namespace

bool TMessageBox2::LoadJapaneseTranslation() {
    // Kept across calls: once a load has succeeded, later calls return true without loading again.
    // A failed load leaves it null, so the next call tries again.
    static QTranslator* translator = nullptr;
    if (translator) {
        return true;
    }
    auto* t = new QTranslator(qApp);
    // Looks for qtbase, an underscore and the Japanese locale name in Qt's translations folder.
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QApplication::installTranslator(t);
    // Installed later, asked first: the words qtbase_ja leaves in English.
    QApplication::installTranslator(new TQtTextsTranslator(qApp));
    translator = t;
    return true;
}

void TMessageBox2::Install() {
    platform::setMessagePresenter(&TMessageBox2::Present);
}

QString TMessageBox2::DisplayText(const platform::MessageRequest& request, bool* rich) {
    const QStringList lines = QString::fromStdString(request.text).split(QLatin1Char('\n'));
    *rich = lines.contains(QString::fromLatin1(kUrlLine));
    if (!*rich) {
        return lines.join(QLatin1Char('\n'));
    }
    const QString url = QString::fromStdString(platform::frameworkSettings().OptionURL);
    QStringList html;
    for (const QString& line : lines) {
        if (line == QLatin1String(kUrlLine)) {
            // With no URL configured, the marker line is dropped altogether.
            if (!url.isEmpty()) {
                html << QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(url.toHtmlEscaped(), url.toHtmlEscaped());
            }
        } else {
            // Every other line is escaped, so a < or & in a message shows as typed, and the lines
            // are joined with <br>.
            html << line.toHtmlEscaped();
        }
    }
    return html.join(QStringLiteral("<br>"));
}

MsgResult TMessageBox2::Present(const platform::MessageRequest& request) {
    // Parented to the active window when there is one; exec below blocks until the box is
    // answered.
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("TMessageBox2"));
    box.setIcon(iconOf(request.type));
    box.setWindowTitle(request.caption.empty() ? QApplication::applicationDisplayName()
                                               : QString::fromStdString(request.caption));
    bool rich = false;
    const QString text = DisplayText(request, &rich);
    box.setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    if (rich) {
        box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    }
    // A message of many lines (a list of assets, say) would grow taller than
    // the screen and take its buttons with it: the first lines are shown, and
    // the whole text in the box's details, which scroll.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Only for plain text: rich text has been joined with <br>, so it splits into a single line
    // here.
    if (!rich && lines.size() > kMaxLinesShown) {
        box.setText(lines.mid(0, kLinesBeforeDetails).join(QLatin1Char('\n')) +
                    QStringLiteral("\n…\n（ほか %1 行は「詳細を表示」で表示されます）")
                        .arg(lines.size() - kLinesBeforeDetails));
        box.setDetailedText(text);
    } else {
        box.setText(text);
    }
    switch (request.buttons) {
        // Single-button sets get no default button.
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MsgButtons::Yes:
            box.setStandardButtons(QMessageBox::Yes);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MsgResult::Ok;
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        // Cancel and closing the box both land here. The return below maps Ok to Ok, Yes to Yes,
        // YesNo to No and OkCancel to Cancel.
        default:
            break;
    }
    // Closed by its close box or Escape: the cautious answer.
    return request.buttons == MsgButtons::Ok || request.buttons == MsgButtons::Yes
               ? (request.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes)
               : (request.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel);
}

// Goes through the platform's message call, so it reaches whichever presenter is installed, with a
// fixed caption and one OK button.
void TMessageBox2::ShowInformation(const QStringList& lines) {
    platform::showMessage(lines.join(QLatin1Char('\n')).toStdString(), MsgType::Information,
                          MsgButtons::Ok, "情報");
}

void TMessageBox2::ShowList(const QString& caption, const QStringList& lines, const QString& text) {
    QDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("TMessageBox2List"));
    box.setWindowTitle(caption);
    // Fixed size, with only a title and a close button.
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(&box);
    icon->setObjectName(QStringLiteral("imgIcon"));
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &box)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // The list only shows: nothing in it is chosen or edited.
    auto* list = new QListWidget(&box);
    list->setObjectName(QStringLiteral("lstLines"));
    list->addItems(lines);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every line in sight up to a dozen; a long folder scrolls sideways.
    const int rowHeight =
        list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 2;
    // At least one row and at most 12: 3 lines give 3 rows, while 40 give 12 with a vertical
    // scroll bar.
    const int shownRows = std::clamp(static_cast<int>(lines.size()), 1, 12);
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for one scroll bar's extent is added, so a horizontal bar for a long line does not
    // cover the last row.
    list->setFixedHeight(rowHeight * shownRows + 2 * list->frameWidth() + scrollBar);
    list->setMinimumWidth(400);

    auto* message = new QLabel(text, &box);
    message->setObjectName(QStringLiteral("lblText"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    QPalette red = message->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    message->setPalette(red);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, &box);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* content = new QVBoxLayout;
    content->addWidget(list);
    content->addWidget(message);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(content, 1);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Sized first so the centring below uses the final size; without a primary screen the dialog
    // keeps its default place.
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(0, 0), box.size());
        place.moveCenter(screen->availableGeometry().center());
        box.move(place.topLeft());
    }
    // Blocks until OK or the close button is pressed; no answer is returned.
    box.exec();
}

}  // namespace rendo
