#pragma once

#include <string>
#include <string_view>

namespace rendo {

// Compares product and data versions of the form "major.minor.revision".
class TVersionCheck {
public:
    // The parts joined as two-digit decimal fields ("10.0.0" gives 100000). A
    // missing or non-numeric part counts as 0; four or more parts make the
    // whole version 0.
    static long long Number(std::string_view version);
    // The installed version is known (above 0) and not below the required one.
    static bool Accepts(std::string_view installed, std::string_view required);

    // The refusal at start-up when the installed accounting product is older
    // than the export requires.
    static std::string ProductTooOldMessage(std::string_view productTitle,
                                            std::string_view required);
    // The refusal when the installed product cannot be checked because the
    // machine's registry file is missing: naming the file, so that a version
    // message never stands for a file that is not there.
    static std::string RegistryMissingMessage(std::string_view productTitle,
                                              std::string_view registryFile);
    // The refusal when the registry file is there but cannot be read (no
    // permission, a folder, bytes that are no text): the file and the reason.
    static std::string RegistryUnreadableMessage(std::string_view productTitle,
                                                 std::string_view registryFile,
                                                 std::string_view reason);
    // The start-up refusal for the installed product: empty when its version
    // is accepted, else the message above that fits.
    static std::string InstalledProductRefusal(std::string_view productTitle,
                                               std::string_view installed,
                                               std::string_view required,
                                               const std::string& registryFile);
};

}  // namespace rendo
