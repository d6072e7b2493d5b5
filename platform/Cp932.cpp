#include "platform/Cp932.h"

#include <iconv.h>
#include <cerrno>

#include "platform/EncodingError.h"

namespace rendo::platform {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw EncodingError(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string convert(std::string_view in, const char* what) {
        std::string out;
        reset();
        append(in, 0, what, out);
        return out;
    }

    // Forgets the shift state of the last conversion.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // `in`, which starts at `offset` of the caller's text, converted onto
    // the end of `out`.
    void append(std::string_view in, std::size_t offset, const char* what, std::string& out) {
        const std::size_t start = out.size();
        out.resize(start + in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t done = start;
        while (true) {
            char* dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            done = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            throw EncodingError(std::string(what) + ": invalid byte sequence at offset " +
                                std::to_string(offset + in.size() - srcLeft));
        }
        out.resize(done);
    }

private:
    iconv_t m_cd;
};

// Code page 932 and UTF-8 share the ASCII range byte for byte (glibc's CP932
// keeps 0x5C and 0x7E as they are): such a text needs no converter. Most
// texts of a ledger (codes, numbers, dates) are plain ASCII.
bool isAscii(std::string_view text) {
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string cp932ToUtf8(std::string_view cp932) {
    if (isAscii(cp932)) {
        return std::string(cp932);
    }
    thread_local Converter converter("UTF-8", "CP932");
    return converter.convert(cp932, "not code page 932 text");
}

std::string utf8ToCp932(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    // Only the runs of non-ASCII bytes go through the converter; the ASCII
    // between them (tags, codes, figures: most of an export's file) is copied.
    // No byte of a UTF-8 character is ASCII, so no run cuts a character, and
    // code page 932 has no shift state that would carry from run to run.
    thread_local Converter converter("CP932", "UTF-8");
    const auto ascii = [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; };
    std::string out;
    out.reserve(utf8.size());
    converter.reset();
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t end = at;
        while (end < utf8.size() && ascii(utf8[end])) {
            ++end;
        }
        out.append(utf8.substr(at, end - at));
        at = end;
        while (end < utf8.size() && !ascii(utf8[end])) {
            ++end;
        }
        if (end > at) {
            converter.append(utf8.substr(at, end - at), at,
                             "text not representable in code page 932", out);
            at = end;
        }
    }
    return out;
}

std::size_t cp932Length(std::string_view utf8) {
    return utf8ToCp932(utf8).size();
}

std::string cp932Truncate(std::string_view utf8, std::size_t maxBytes) {
    std::string bytes = utf8ToCp932(utf8);
    if (bytes.size() <= maxBytes) {
        return std::string(utf8);
    }
    // Walk whole characters: a lead byte (81-9F, E0-FC) takes its trail byte along.
    std::size_t kept = 0;
    while (kept < maxBytes) {
        const auto c = static_cast<unsigned char>(bytes[kept]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        const std::size_t width = lead ? 2 : 1;
        if (kept + width > maxBytes) {
            break;
        }
        kept += width;
    }
    bytes.resize(kept);
    bytes.append(maxBytes - kept, ' ');
    return cp932ToUtf8(bytes);
}

}  // namespace rendo::platform
