#pragma once

#include <string>
#include <string_view>

namespace rendo {

// The logon's reasons for a data server that cannot be reached were written
// for Windows: they send the user to "the FireBird service" and to the Windows
// firewall. Here the data server is rendo-server on another (or this)
// computer, reached at an address and a port: each such line is told in those
// words, in the window and on the command line alike. Lines that name no
// Windows thing stay as they are.
class TDataServerAdvice {
public:
    // `line` in this system's words, for the data server that the environment
    // file names `hostName` ("name" or "name/port"); its numbering ("３）") is
    // kept.
    static std::string Line(const std::string& line, std::string_view hostName);
    // The numbering that opens a reason line ("２）"), or "".
    static std::string Numbering(const std::string& line);
};

}  // namespace rendo
