#pragma once

#include <string>
#include <string_view>

namespace rendo::platform {

// The folders that the Windows program asked the shell for. Each result is
// without a trailing delimiter; an empty text means "the system reports none".
class KnownFolders {
public:
    // $RENDO_COMMON_APPDATA; else /var/lib when the product folder `homeDir`
    // exists there (a machine-wide installation); else $XDG_DATA_HOME, by
    // default ~/.local/share.
    static std::string commonAppData(std::string_view homeDir);
    // $XDG_DOCUMENTS_DIR, else the one named in ~/.config/user-dirs.dirs, else
    // ~/Documents when it exists, else the home folder.
    static std::string documents();
    // $TEMP, else $TMPDIR, exactly as set (the caller checks that it exists).
    static std::string temp();
    static std::string system();  // "/usr/lib"
    static std::string home();
    // The user's settings folder: $XDG_CONFIG_HOME, by default ~/.config.
    static std::string config();
    // Full path of the running program file.
    static std::string programFile();
};

}  // namespace rendo::platform
