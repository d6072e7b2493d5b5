#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

// The wizard's command line: nothing, or one argument of four comma-separated
// values from the calling program (parent window, message number, message
// word, output file). The first three must be decimal integers (a 32-bit
// value, signed or unsigned); the fourth is a path used as it stands (the rest
// of the argument, commas included) and may be missing.
struct TLaunchArguments {
    static constexpr const char* kRefusedMessage =
        "不正な引数が渡されました。\n\nアプリケーションを強制終了します。";

    bool refused = false;     // two or more arguments, or a value that is no number
    bool fromParent = false;  // one argument was given
    std::uint32_t parentWindow = 0;
    std::uint32_t message = 0;
    std::uint32_t word = 0;
    std::string outputFile;

    // `arguments` without the program's name.
    static TLaunchArguments Parse(const std::vector<std::string>& arguments);
};

}  // namespace rendo
