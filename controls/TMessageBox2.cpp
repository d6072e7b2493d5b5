#include "controls/TMessageBox2.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "platform/FrameworkSettings.h"

namespace rendo {

using platform::MsgButtons;
using platform::MsgResult;
using platform::MsgType;

namespace {
constexpr const char* kUrlLine = "[_URL_Opt_]";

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
    static QTranslator* translator = nullptr;
    if (translator) {
        return true;
    }
    auto* t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QApplication::installTranslator(t);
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
            if (!url.isEmpty()) {
                html << QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(url.toHtmlEscaped(), url.toHtmlEscaped());
            }
        } else {
            html << line.toHtmlEscaped();
        }
    }
    return html.join(QStringLiteral("<br>"));
}

MsgResult TMessageBox2::Present(const platform::MessageRequest& request) {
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
    box.setText(text);
    switch (request.buttons) {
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
        default:
            break;
    }
    // Closed by its close box or Escape: the cautious answer.
    return request.buttons == MsgButtons::Ok || request.buttons == MsgButtons::Yes
               ? (request.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes)
               : (request.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel);
}

void TMessageBox2::ShowInformation(const QStringList& lines) {
    platform::showMessage(lines.join(QLatin1Char('\n')).toStdString(), MsgType::Information,
                          MsgButtons::Ok, "情報");
}

}  // namespace rendo
