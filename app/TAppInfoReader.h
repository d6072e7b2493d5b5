#pragma once

#include <string>

#include "app/TAppInfo.h"
#include "platform/FrameworkSettings.h"

namespace rendo {

// Reads the application information file and hands its values on.
class TAppInfoReader {
public:
    static constexpr int kRead = 1;
    static constexpr int kNotFound = 0;
    static constexpr int kNoOem = -1;
    static constexpr int kReadError = -10;

    // Reads "AppInfo.ini" from the folder of `programFile`: 1 read, 0 not found,
    // -1 the OEM value is empty or no database account is named (neither in
    // [Database] nor in the installation's firebird/account.ini), -10 a file
    // could not be read.
    static int Read(const std::string& programFile, TAppInfo& info);

    // The message the wizard shows for a result other than 1 ("" for 1).
    static std::string MessageFor(int result);

    // True for the partner edition (OEM exactly "KestrelData").
    static bool IsPartnerEdition(const TAppInfo& info);

    // Copies the values the framework uses into its settings.
    static void CopyToFramework(const TAppInfo& info, platform::TFrameworkSettings& settings);
};

}  // namespace rendo
