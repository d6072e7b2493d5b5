#pragma once

#include <string>
#include <string_view>

namespace rendo {

// The logon's messages were written for its window: they send the user to the
// "[サーバー設定]" button and to the Windows firewall. On the command line the
// same advice is given in the form a person there can follow: which setting of
// the environment file to change, and how to see whether the data server runs.
class TCommandLineAdvice {
public:
    // The text with every window-only line given in its command-line form;
    // other lines stay as they are.
    static std::string ForCommandLine(std::string_view text, std::string_view environmentFile);
};

}  // namespace rendo
