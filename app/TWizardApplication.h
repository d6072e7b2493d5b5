#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rendo {

class TProcessLauncher;

// The program's entry as the wizard: keeps other programs out (named
// mutexes), builds the main window, initialises, runs the event loop and
// returns the result code (also posted to the calling program).
class TWizardApplication {
public:
    static constexpr const char* kOwnMutex = "SORANIS_RENDO";
    static constexpr const char* kAccountingMutex = "MARANTO000";
    static constexpr const char* kToolsMutex = "MARANTO_TOOLS";

    using TFormRegistration = std::function<void(TProcessLauncher&)>;

    // argc/argv as main received them; `programFile` locates AppInfo.ini.
    // The QApplication must exist; returns the exit code. `registerForms`
    // registers processing forms before the program's own (the first class
    // registered under a name is the one launched): tests put scripted forms
    // in place of the dialogs.
    static int Run(const std::vector<std::string>& arguments, const std::string& programFile,
                   const TFormRegistration& registerForms = {});

    // Whether the wizard can open a window here (a display, or a Qt
    // platform chosen by the environment).
    static bool DisplayAvailable();
};

}  // namespace rendo
