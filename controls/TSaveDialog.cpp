#include "controls/TSaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <deque>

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
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The pattern part decides what is listed; file names are matched
        // without letter case.
        QString text = parts[i];
        const qsizetype open = text.indexOf(QLatin1Char('('));
        if (open >= 0) {
            text = text.left(open).trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> TSaveDialog::GetSaveFileName(QWidget* parent, const TOptions& options) {
    script().last = options;
    if (!script().names.empty()) {
        std::optional<QString> next = script().names.front();
        script().names.pop_front();
        return next;
    }
    QFileDialog dialog(parent, options.title, options.folder, options.filter);
    dialog.setObjectName(QStringLiteral("TSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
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

}  // namespace rendo
