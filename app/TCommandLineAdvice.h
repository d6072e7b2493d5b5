#pragma once

#include <string>
#include <string_view>

namespace rendo {

// The logon's messages were written for its window: they send the user to the
// "[サーバー設定]" button and end with the window's notice of the end. On the
// command line the same advice is given in the form a person there can follow:
// which setting of the environment file to change. Lines about the data
// server itself are told as the window tells them (TDataServerAdvice).
class TCommandLineAdvice {
public:
    // The text with every window-only line given in its command-line form;
    // other lines stay as they are. `hostName` is the data server as the
    // environment file names it.
    static std::string ForCommandLine(std::string_view text, std::string_view environmentFile,
                                      std::string_view hostName);
};

}  // namespace rendo
