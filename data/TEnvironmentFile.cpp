/*
 * Reads and writes the environment ini file at m_path: writeDefault resets it to stand-alone
 * defaults in one update, while the other methods read the LOCAL section or get and set
 * APPLICATION CONNECT.
 */
#include "data/TEnvironmentFile.h"

#include "platform/IniError.h"
#include "platform/IniFile.h"

namespace rendo {

using platform::IniFile;

namespace {
const char* yesNo(bool flag) {
    return flag ? "YES" : "NO";
}
}  // namespace

bool TEnvironmentFile::writeDefault(const platform::TFrameworkSettings& settings) const {
    try {
        IniFile ini(m_path);
        // The file is created readable only by its owner, since it receives the database user name
        // and password.
        ini.setCreateMode(0600);
        ini.update([&] {
            // DATABASE and MAINFORM are erased whole; in the other sections only the keys written
            // below are replaced and any other keys stay.
            ini.eraseSection("DATABASE");
            ini.eraseSection("MAINFORM");
            ini.writeString("APPLICATION", "TOP", "0");
            ini.writeString("APPLICATION", "LEFT", "0");
            ini.writeString("APPLICATION", "WIDTH", "1024");
            ini.writeString("APPLICATION", "HEIGHT", "738");
            ini.writeString("APPLICATION", "CONNECT", "0");
            // Stand-alone use names no server.
            ini.writeString("LOCAL", "HOSTNAME", "");
            ini.writeString("LOCAL", "GOGLOBAL", yesNo(settings.GlobalFlag));
            ini.writeString("LOCAL", "GROUP", yesNo(settings.GroupFlag));
            ini.writeString("LOCAL", "SYSDIR", settings.Sys.SysDataDir);
            ini.writeString("LOCAL", "USER", settings.Sys.DbUserName);
            ini.writeString("LOCAL", "PASSWORD", settings.Sys.DbPassword);
            ini.writeString("SERVER", "HOSTNAME", "");
            ini.writeString("SERVER", "GOGLOBAL", "NO");
            ini.writeString("SERVER", "GROUP", "NO");
            ini.writeString("SERVER", "SYSDIR", "");
            ini.writeString("SERVER", "USER", settings.Sys.DbUserName);
            ini.writeString("SERVER", "PASSWORD", settings.Sys.DbPassword);
        });
        return true;
    } catch (const platform::IniError&) {
        return false;
    }
}

std::vector<std::string> TEnvironmentFile::readLocalSection() const {
    return IniFile(m_path).readSectionValues("LOCAL");
}

int TEnvironmentFile::connectMode() const {
    // Any nonzero CONNECT reads as 1, so a stored 2 comes back as 1; a missing key gives 0.
    return IniFile(m_path).readInteger("APPLICATION", "CONNECT", 0) != 0 ? 1 : 0;
}

void TEnvironmentFile::writeConnectMode(int mode) const {
    IniFile(m_path).writeString("APPLICATION", "CONNECT", std::to_string(mode));
}

}  // namespace rendo
