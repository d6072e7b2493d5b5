#pragma once

#include <string>
#include <string_view>

namespace rendo::platform {

// Code page 932 <-> UTF-8. glibc's "CP932" keeps 0x5C a backslash (its
// "SHIFT_JIS" would turn it into a yen sign). Both throw EncodingError on bytes
// or characters that have no counterpart.
std::string cp932ToUtf8(std::string_view cp932);
std::string utf8ToCp932(std::string_view utf8);

// Length in bytes of the code page 932 form of a UTF-8 text.
std::size_t cp932Length(std::string_view utf8);

// The longest start of a UTF-8 text whose code page 932 form fits into
// `maxBytes` bytes. A double-byte character that the cut would split in half
// becomes one blank, so the result fills the width exactly when the text is
// longer. Byte-width fields of files and lists are measured this way.
std::string cp932Truncate(std::string_view utf8, std::size_t maxBytes);

}  // namespace rendo::platform
