#pragma once

#include <string>

namespace rendo::platform {

// The current local time written with a strftime format
// ("%Y/%m/%d %H:%M:%S" for logs and statements).
std::string localTimeText(const char* format);

}  // namespace rendo::platform
