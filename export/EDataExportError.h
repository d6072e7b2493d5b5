#pragma once

#include <stdexcept>
#include <string>

namespace rendo {

// A failure of the export that the user can act on: the message comes first,
// `Detail` names what failed (the asset or the step) on a second line, and
// `Code` tells the wizard which kind of box to show.
class EDataExportError : public std::runtime_error {
public:
    // An export format the base does not know how to head (BASIC node).
    static constexpr int kUnknownFormat = 256;
    // An asset that cannot be written as it stands (no acquisition date).
    static constexpr int kAssetIncomplete = 4;
    // The path chosen for the file must not be written (a database, a file
    // of the installation, a file that is not an intermediate file).
    static constexpr int kTargetRefused = 8;
    // The statement reader stopped on a failure it has already reported.
    static constexpr int kReaderFailed = 2;

    EDataExportError(const std::string& message, std::string detail, int code)
        : std::runtime_error(message), Detail(std::move(detail)), Code(code) {}

    // Codes 6 and 16 are the export's notices (the file is not made, and
    // nothing failed); every other code is a failure.
    bool IsNotice() const noexcept { return Code == 6 || Code == 16; }

    std::string Detail;
    int Code = 0;
};

}  // namespace rendo
