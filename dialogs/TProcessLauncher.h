#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "data/DataModuleHooks.h"

namespace rendo {

// Opens the processing forms of the framework by name. Each form is
// registered with a creation function (its "class"); callers know only the
// name, the parameter keys and the meaning of the result. The wizard reaches
// the launcher through the data module's ProcessLaunchHook.
class TProcessLauncher {
public:
    // Creates a form owned by the application; it is offered as a processing
    // form when it implements IProcessForm.
    using TProcessFormClass = QObject* (*)();

    // Adds the class under the name unless the class is registered already
    // (it keeps its first name); names are not tested for duplicates.
    void RegisterProcessForm(TProcessFormClass formClass, const std::string& name);
    // A new form of the first class registered under the name (letter case
    // ignored), or null.
    QObject* CreateProcessForm(const std::string& name) const;
    // Runs the form: -1 on refusal or failure, else the form's result. A
    // launch while another one runs (the busy cursor is up) is refused at
    // once. Mode 1 is modal.
    int LaunchProcess(const std::string& name, int mode, const std::string& params);

    // The launcher as the data module's hook.
    TProcessLaunchHook Hook();

    // The lines of a parameter text (split at carriage returns and line feeds).
    static std::vector<std::string> ParamLines(const std::string& text);

private:
    std::vector<TProcessFormClass> m_classes;
    std::vector<std::string> m_names;
};

}  // namespace rendo
