#pragma once

#include <string>

#include "platform/FrameworkSettings.h"

namespace rendo {

// The environment step of start-up: works out the program's folders, the
// per-machine data folder of the accounting product, the temporary and
// documents folders and the environment settings file, writing a default file
// on first start, and fills the framework settings from it (stand-alone mode).
class TEnvironment {
public:
    // The program's name in its messages, from the first step on
    // ("...を終了します"), for the wizard and the command line alike.
    static constexpr const char* kDisplayName = "ソラニス連動コンポーネント";

    // Throws EEnvironmentError with the message to show.
    static void Initialise(const std::string& programFile, platform::TFrameworkSettings& settings);

    // Writes the default environment file for the current settings; true when
    // it was written.
    static bool CreateDefaultEnvironmentFile(const platform::TFrameworkSettings& settings);

    // The texts of the two failures ("%s" is the display name).
    static std::string NoDataFolderMessage(const std::string& displayName);
    static std::string NotInitialisedMessage(const std::string& displayName);
};

}  // namespace rendo
