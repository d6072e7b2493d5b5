/*
 * Opens a Qt save dialog, or takes answers that tests queued, and asks its own replace question on
 * the final name. A process-wide script holds the queued names and the options of the last call.
 * GetSaveFileName takes a queued name first and opens askOnce only when the queue is empty. When
 * the user refuses a replacement it loops, proposing the same name again. QtFilter turns Windows
 * filter text into Qt's form.
 */
#include "controls/TSaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <deque>
#include <string>

#include "platform/MessageDialog.h"

namespace rendo {

namespace {
struct TScript {
    std::deque<std::optional<QString>> names;
    TSaveDialog::TOptions last;
};
TScript& script() {
    static TScript s;
    return s;
}
}  // namespace

void TSaveDialog::SetNextFileName(std::optional<QString> name) {
    script().names.push_back(std::move(name));
}

const TSaveDialog::TOptions& TSaveDialog::LastOptions() {
    return script().last;
}

QString TSaveDialog::QtFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in text/pattern pairs, and an odd last part is ignored; "XML
    // (*.xml)|*.xml;*.XML" gives the parts "XML (*.xml)" and "*.xml;*.XML", which become "XML
    // (*.xml *.XML)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The pattern part decides what is listed; file names are matched
        // without letter case.
        QString text = parts[i];
        // The text's own parenthesised patterns are cut off so that Qt's form does not show the
        // patterns twice.
        const qsizetype open = text.indexOf(QLatin1Char('('));
        if (open >= 0) {
            text = text.left(open).trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

std::optional<QString> askOnce(QWidget* parent, const TSaveDialog::TOptions& options) {
    QFileDialog dialog(parent, options.title, options.folder, options.filter);
    dialog.setObjectName(QStringLiteral("TSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog's own question looks at the name before it adds the suffix
    // ("report" rather than "report.pdf"): the question is asked here instead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, options.confirmReplace);
    QStringList filters = options.filter.split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    if (!options.proposedName.isEmpty()) {
        dialog.selectFile(options.proposedName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().front());
}

}  // namespace

std::optional<QString> TSaveDialog::GetSaveFileName(QWidget* parent, const TOptions& options) {
    // Only the options as the caller passed them are kept, not the folder and name adjusted for
    // later rounds.
    script().last = options;
    TOptions current = options;
    for (;;) {
        // This is decided afresh each round, so a refused scripted name can be followed by the
        // next queued name.
        const bool scripted = !script().names.empty();
        std::optional<QString> chosen;
        if (scripted) {
            chosen = script().names.front();
            script().names.pop_front();
        } else {
            chosen = askOnce(parent, current);
        }
        // A cancel, a call without confirmation or a name with no existing file is returned as it
        // stands, without a question.
        if (!chosen || !current.confirmReplace || !QFileInfo(*chosen).exists()) {
            return chosen;
        }
        const std::string question = "「" + QFileInfo(*chosen).fileName().toStdString() +
                                     "」は既にあります。\n置き換えてもよろしいですか？\n" +
                                     chosen->toStdString();
        if (platform::showMessage(question, platform::MsgType::Confirmation,
                                  platform::MsgButtons::YesNo) == platform::MsgResult::Yes) {
            return chosen;
        }
        // No: the dialog again, on the same name; a script that has no
        // further name cancels.
        if (scripted && script().names.empty()) {
            return std::nullopt;
        }
        // The next round opens in the refused file's folder with its name proposed again.
        current.proposedName = QFileInfo(*chosen).fileName();
        current.folder = QFileInfo(*chosen).absolutePath();
    }
}

}  // namespace rendo
