#pragma once

#include <string>
#include <vector>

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

    // The folders that hold this installation's databases, to which its
    // embedded engine is confined: the data folder (which holds the system
    // data folder, the local copies of shared datasets and the work folders),
    // the system data folder in use, and the ones that the environment file
    // names for either mode (a client whose server is this computer's
    // loopback address opens the server's folder with the embedded engine).
    static std::vector<std::string> DataFolders(const platform::TFrameworkSettings& settings);
    // Confines the embedded engine of this process to DataFolders of the
    // framework settings as they are when it starts (at the first
    // attachment, after the environment step and the logon's choice of
    // mode), and to `namedFolders`: the dataset folders that the user named
    // to the program. The programs call it before anything attaches.
    static void ConfineDatabaseEngine(std::vector<std::string> namedFolders = {});

    // The texts of the two failures ("%s" is the display name).
    static std::string NoDataFolderMessage(const std::string& displayName);
    static std::string NotInitialisedMessage(const std::string& displayName);
};

}  // namespace rendo
