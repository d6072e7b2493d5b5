#pragma once

#include <string_view>

#include "data/TEnvironmentFile.h"
#include "platform/FrameworkSettings.h"

namespace rendo {

class TDM;

// How a logon attempt ended. The logon dialog stays open on every refusal
// (focusing the code field after BadCode and WrongPassword), closes with 1 on
// LoggedOn and with 2 on Failed; the command-line export turns anything but
// LoggedOn into "not completed".
enum class TLogonResult {
    LoggedOn,
    SettingsUnreadable,  // the mode's database settings could not be read
    BadCode,             // not a code above 9; the database was not contacted
    NoHost,              // client mode without a server name
    NoDataFolder,        // client mode without the server's data folder
    ConnectFailed,       // the system database could not be connected
    WrongPassword,       // unknown code or wrong password (NUM -1)
    AlreadyLoggedOn,     // the operator is logged on elsewhere (NUM -3)
    TooManyFailures,     // wrong passwords in a row: wait before trying again (NUM -4)
    Refused,             // any other answer of the logon procedure, silently
    Failed,              // an unexpected error; the application ends
};

// The logon of an operator, without the dialog: loads the chosen connection
// mode's settings, connects the system database, asks the server's logon
// procedure and, on success, fills the operator's values of the framework
// settings and records the mode in the environment file. A logon that fails
// after the procedure wrote its logon record removes the record again. Every
// message goes
// through platform::showMessage with the framework's texts. The password is
// handed to the logon procedure only; it is never kept, logged or written.
class TLogonService {
public:
    TLogonService(TDM& dm, TEnvironmentFile environmentFile)
        : m_dm(dm), m_environmentFile(std::move(environmentFile)) {}

    TLogonResult Logon(int mode, std::string_view operatorCode, std::string_view password);

    // Loads a mode's database settings (section LOCAL for 0, SERVER for 1) into
    // the environment values: server, system data folder (delimiters made '/';
    // its letter case kept, as Linux paths are case-sensitive), user name
    // (upper case) and password (lower case), the latter two falling back to
    // the installation's defaults. Throws platform::IniError for a file that
    // cannot be read.
    static void LoadModeSettings(const TEnvironmentFile& file, int mode,
                                 platform::TFrameworkSettings& settings);

private:
    TLogonResult connectSystemDatabase(int mode);
    // One call of the logon procedure in the open transaction: its NUM.
    int callLogonProcedure(const std::string& code, std::string_view password, int& loginCode,
                           int& jobLevel);
    void readOperator(int loginCode);

    TDM& m_dm;
    TEnvironmentFile m_environmentFile;
};

}  // namespace rendo
