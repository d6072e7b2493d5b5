/*
 * Formats the current local time with strftime into a 64-byte buffer; a result that does not fit
 * comes back empty.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace rendo::platform {

std::string localTimeText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace rendo::platform
