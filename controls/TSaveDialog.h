#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace rendo {

// The program's save dialog. Tests queue the next file name (or a cancel)
// so that a flow that asks for a file runs without a person.
class TSaveDialog {
public:
    struct TOptions {
        QString title;
        QString folder;         // start folder
        QString filter;         // "name (*.xml);;..." (Qt's form)
        QString defaultSuffix;  // without the dot
        QString proposedName;   // empty: none
        // Ask before an existing file is replaced, on the name as it will be
        // written (with the suffix the dialog adds); No chooses again.
        bool confirmReplace = false;
    };

    // The chosen path, or nothing when the user cancelled.
    static std::optional<QString> GetSaveFileName(QWidget* parent, const TOptions& options);

    // For tests: the next call returns this name (an empty optional: cancel)
    // without opening; the options of the last call are kept.
    static void SetNextFileName(std::optional<QString> name);
    static const TOptions& LastOptions();

    // The Windows filter text ("text|pattern|text|pattern") in Qt's form.
    static QString QtFilter(const QString& windowsFilter);
};

}  // namespace rendo
