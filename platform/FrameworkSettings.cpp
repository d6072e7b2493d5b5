/*
 * Keeps one process-wide settings record, built on first use; the reset assigns a freshly
 * default-built record.
 */
#include "platform/FrameworkSettings.h"

namespace rendo::platform {

TFrameworkSettings& frameworkSettings() {
    static TFrameworkSettings settings;
    return settings;
}

void resetFrameworkSettings() {
    frameworkSettings() = TFrameworkSettings{};
}

}  // namespace rendo::platform
