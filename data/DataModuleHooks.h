#pragma once

#include <functional>
#include <string>

namespace rendo {

// The three routines that the main window hands the data module while it is
// created, so that every facility of the framework reaches them.

// Starts a processing form by name with a mode (1 modal) and a parameter text
// of key=value lines; answers the form's result.
using TProcessLaunchHook =
    std::function<int(const std::string& name, int mode, const std::string& params)>;

// Verifies the dataset in a folder and marks it damaged; 1 when no damage was
// found, 0 when it was. `quiet` 1 shows no message.
using TDataCheckHook =
    std::function<int(const std::string& host, const std::string& folder, int quiet)>;

// How many processing windows other than the menu are open.
using TOpenProcessCountHook = std::function<int()>;

}  // namespace rendo
