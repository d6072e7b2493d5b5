/*
 * Turns the bytes of an AVI file into a list of pictures and a frame interval. FromBytes checks
 * the RIFF header, then walk goes through the chunks: it enters LIST chunks, takes the main
 * header's frame time, reads the bitmap header of the first video stream through readFormat, and
 * collects the raw frames of stream 00 into a TState. Each frame is then decoded onto one shared
 * canvas by decodeRgb or decodeRle8, and a copy of the canvas is kept as that frame's picture, so
 * an RLE8 frame changes only what it encodes. Every kind of damage is thrown as an EAviError and
 * caught in FromBytes, which then returns no frames and the reason.
 */
#include "controls/TAviAnimation.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace rendo {

namespace {

// Compression codes of a bitmap header: 0 for rows stored as they are, 1 for RLE8.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
// Far beyond any animation of a progress window; a header asking for more is
// damaged.
constexpr int kMaxSide = 4096;
// kMaxFrames bounds how many frame chunks walk keeps. kMaxDecodedBytes, 64 MiB, bounds width times
// height times four bytes summed over all frames, as FromBytes checks before decoding.
constexpr int kMaxFrames = 10000;
constexpr qint64 kMaxDecodedBytes = qint64{64} << 20;

// The only exception type the reader throws. FromBytes catches just this type, and its message
// becomes Error().
class EAviError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads four bytes little-endian from `at`, so 01 02 03 04 gives 0x04030201. Any read that would
// pass the end of the buffer throws instead of reading beyond it.
std::uint32_t u32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) {
        throw EAviError("truncated header");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The same four bytes taken as signed, so a height stored as FF FF FF FF reads as -1.
std::int32_t i32(const QByteArray& b, qsizetype at) {
    return static_cast<std::int32_t>(u32(b, at));
}

// Two bytes little-endian, bounds-checked as in u32.
std::uint16_t u16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) {
        throw EAviError("truncated header");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint16_t(p[0] | p[1] << 8);
}

// Returns false rather than throwing when the four bytes are not all inside the buffer, so an id
// near the end simply fails to match.
bool fourcc(const QByteArray& b, qsizetype at, const char* id) {
    return at >= 0 && at + 4 <= b.size() && std::memcmp(b.constData() + at, id, 4) == 0;
}

struct TFormat {
    int width = 0;
    int height = 0;  // positive: rows stored bottom-up
    bool bottomUp = true;
    int bitCount = 0;
    std::uint32_t compression = 0;
    QVector<QRgb> palette;
};

// What walk gathers from the whole file. frames and compressed are filled side by side, one entry
// per frame chunk.
struct TState {
    bool haveMainHeader = false;
    std::uint32_t microSecPerFrame = 0;
    bool inVideoStream = false;
    bool haveFormat = false;
    TFormat format;
    QVector<QByteArray> frames;  // raw frame data, in file order
    QVector<bool> compressed;
};

// Reads a bitmap header laid out as BITMAPINFOHEADER: width at 4, height at 8, bit count at 14,
// compression at 16 and used colours at 32, each read bounds-checked against the whole buffer.
// Only 8-, 24- and 32-bit uncompressed frames and 8-bit RLE8 pass; anything else throws.
void readFormat(const QByteArray& b, qsizetype at, std::uint32_t size, TState& s) {
    if (size < 40) {
        throw EAviError("short bitmap header");
    }
    TFormat& f = s.format;
    f.width = i32(b, at + 4);
    const std::int32_t height = i32(b, at + 8);
    // Checked before it is negated: -2^31 has no positive counterpart.
    if (height < -kMaxSide || height > kMaxSide) {
        throw EAviError("frame size out of range");
    }
    // A negative height marks rows stored top-down, and the format keeps the absolute value. For
    // -100: bottomUp is false and height is 100.
    f.bottomUp = height > 0;
    f.height = height < 0 ? -height : height;
    f.bitCount = u16(b, at + 14);
    f.compression = u32(b, at + 16);
    std::uint32_t colours = u32(b, at + 32);
    // Width is checked only here, after the height; both must lie in 1..kMaxSide.
    if (f.width <= 0 || f.height <= 0 || f.width > kMaxSide || f.height > kMaxSide) {
        throw EAviError("frame size out of range");
    }
    const bool rgb =
        f.compression == kBiRgb && (f.bitCount == 8 || f.bitCount == 24 || f.bitCount == 32);
    const bool rle8 = f.compression == kBiRle8 && f.bitCount == 8;
    if (!rgb && !rle8) {
        throw EAviError("frames are neither uncompressed nor RLE8");
    }
    if (f.bitCount == 8) {
        // A count of 0, and any count above 256, is taken as a full table of 256.
        if (colours == 0 || colours > 256) {
            colours = 256;
        }
        // The colour table follows the header, whose first field is its own size. Header and table
        // together must fit in the chunk, for example 40 + 256 * 4 = 1064 bytes.
        const std::uint32_t headerSize = u32(b, at);
        const qsizetype table = at + headerSize;
        if (headerSize < 40 || headerSize + colours * 4 > size) {
            throw EAviError("palette missing");
        }
        // Sized to 256 whatever the count, so any 8-bit index met in decoding finds an entry;
        // entries beyond the count stay black.
        f.palette.resize(256, qRgb(0, 0, 0));
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::uint32_t q = u32(b, table + qsizetype(i) * 4);  // B G R 0
            f.palette[int(i)] = qRgb((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF);
        }
    }
    s.haveFormat = true;
}

// Walks the chunks of [at, end): lists are entered, the chunks that matter read.
void walk(const QByteArray& b, qsizetype at, qsizetype end, TState& s) {
    // Each chunk is an id, a four-byte size and the data. A chunk whose size reaches past `end`
    // throws, so nothing read later can run beyond its parent.
    while (at + 8 <= end) {
        const std::uint32_t size = u32(b, at + 4);
        const qsizetype data = at + 8;
        if (qsizetype(size) > end - data) {
            throw EAviError("chunk runs past the end of the file");
        }
        if (fourcc(b, at, "LIST")) {
            if (size < 4) {
                throw EAviError("empty list");
            }
            // A list's data begins with its four-byte type, skipped here, and its children end
            // where the list ends.
            walk(b, data + 4, data + size, s);
        } else if (fourcc(b, at, "avih")) {
            s.microSecPerFrame = u32(b, data);
            s.haveMainHeader = true;
        } else if (fourcc(b, at, "strh")) {
            // Only the first video stream's format is read: once a format is held, later stream
            // headers leave inVideoStream false and their strf chunks are passed over.
            s.inVideoStream = fourcc(b, data, "vids") && !s.haveFormat;
        } else if (fourcc(b, at, "strf")) {
            if (s.inVideoStream) {
                readFormat(b, data, size, s);
            }
        } else if (b.at(at) == '0' && b.at(at + 1) == '0' && b.at(at + 2) == 'd' &&
                   (b.at(at + 3) == 'b' || b.at(at + 3) == 'c')) {
            // Frames of stream 00 only.
            {
                // Counted before each push, so at most kMaxFrames frames are kept. The chunk's
                // bytes are copied out of the file buffer.
                if (s.frames.size() >= kMaxFrames) {
                    throw EAviError("too many frames");
                }
                s.frames.push_back(b.mid(data, size));
                s.compressed.push_back(b.at(at + 3) == 'c');
            }
        }
        // Chunk data is padded to an even length: a chunk of size 5 is followed by one pad byte,
        // so the next chunk starts at data + 6.
        at = data + size + (size & 1);
    }
}

// Bytes per stored row, rounded up to a multiple of four: width 5 at 24 bits gives (120 + 31) / 32
// * 4 = 16 bytes.
int stride(int width, int bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

// Uncompressed rows (padded to four bytes) into the picture.
void decodeRgb(const QByteArray& raw, const TFormat& f, QImage& image) {
    const int rowBytes = stride(f.width, f.bitCount);
    // The frame must hold every padded row; any longer data is ignored.
    if (raw.size() < qsizetype(rowBytes) * f.height) {
        throw EAviError("frame shorter than its picture");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(raw.constData());
    for (int row = 0; row < f.height; ++row) {
        const unsigned char* src = p + qsizetype(row) * rowBytes;
        // Bottom-up files store the last picture row first, so stored row 0 goes to y = height -
        // 1.
        const int y = f.bottomUp ? f.height - 1 - row : row;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < f.width; ++x) {
            switch (f.bitCount) {
                case 8:
                    // For 8-bit frames the palette always has 256 entries, so no byte can index
                    // past it.
                    dst[x] = f.palette[src[x]];
                    break;
                case 24:
                    dst[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
                    break;
                // 32 bits: B, G, R and an unused fourth byte per pixel.
                default:
                    dst[x] = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
                    break;
            }
        }
    }
}

// RLE8 onto the previous frame: a frame may hold only what changed.
void decodeRle8(const QByteArray& raw, const TFormat& f, QImage& image) {
    const auto* p = reinterpret_cast<const unsigned char*>(raw.constData());
    const qsizetype n = raw.size();
    qsizetype i = 0;
    int x = 0;
    int row = 0;  // in file order (bottom-up for positive heights)
    // Writes one index at the current position and moves right. Pixels past the width or below the
    // last row are dropped but still advance x, so a run that overshoots a line is clipped rather
    // than wrapped.
    auto put = [&](unsigned char index) {
        if (x < f.width && row < f.height) {
            const int y = f.bottomUp ? f.height - 1 - row : row;
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = f.palette[index];
        }
        ++x;
    };
    // Reads pairs of bytes: a nonzero first byte repeats the second that many times (03 05 paints
    // three pixels of index 5), and a zero first byte is an escape chosen by the second.
    while (i + 1 < n) {
        const unsigned char count = p[i];
        const unsigned char value = p[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k) {
                put(value);
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta
            if (i + 2 > n) {
                throw EAviError("RLE8 delta cut off");
            }
            x += p[i];
            row += p[i + 1];
            i += 2;
        } else {  // a run of literal indices, padded to a word
            // Literal indices are padded to an even count: 00 03 a b c pad paints a, b and c and
            // moves i on by four.
            if (i + value > n) {
                throw EAviError("RLE8 literal run cut off");
            }
            for (int k = 0; k < value; ++k) {
                put(p[i + k]);
            }
            i += value + (value & 1);
        }
        // A row equal to height is allowed, since an end of line after the last row lands there;
        // any row past it means the data is damaged.
        if (row > f.height) {
            throw EAviError("RLE8 data beyond the picture");
        }
    }
    // A frame without its end mark is accepted as far as it goes.
}

}  // namespace

// Fails before reading when the file cannot be opened or is over 64 MiB. Otherwise any error from
// FromBytes is prefixed with the path.
TAviAnimation TAviAnimation::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TAviAnimation none;
        none.m_error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return none;
    }
    // A progress animation is a few kilobytes; a huge file is not one.
    if (file.size() > 64 * 1024 * 1024) {
        TAviAnimation none;
        none.m_error = QStringLiteral("%1 is too large for an animation").arg(path);
        return none;
    }
    TAviAnimation animation = FromBytes(file.readAll());
    if (!animation.m_error.isEmpty()) {
        animation.m_error = path + QStringLiteral(": ") + animation.m_error;
    }
    return animation;
}

TAviAnimation TAviAnimation::FromBytes(const QByteArray& bytes) {
    TAviAnimation result;
    try {
        if (!fourcc(bytes, 0, "RIFF") || !fourcc(bytes, 8, "AVI ")) {
            throw EAviError("not an AVI file");
        }
        const std::uint32_t riffSize = u32(bytes, 4);
        // The RIFF size counts from byte 8, so it must be at least 4 (the AVI type) and fit in the
        // bytes present. Chunks are walked from 12 up to 8 + riffSize, and any bytes after that
        // are ignored.
        if (riffSize < 4 || qsizetype(riffSize) > bytes.size() - 8) {
            throw EAviError("file shorter than its RIFF header says");
        }
        TState s;
        walk(bytes, 12, 8 + qsizetype(riffSize), s);
        if (!s.haveMainHeader || !s.haveFormat) {
            throw EAviError("no video stream header");
        }
        if (s.frames.isEmpty()) {
            throw EAviError("no frames");
        }
        // Every frame becomes a picture of its own (an empty chunk repeats the
        // one before): a small file can ask for frames times frame size far
        // beyond what a progress window's animation needs.
        if (qint64(s.frames.size()) * s.format.width * s.format.height * 4 > kMaxDecodedBytes) {
            // For example, 100 frames of 320 by 240 need 30,720,000 bytes, below the 67,108,864
            // allowed.
            throw EAviError("frames too large in all");
        }
        QImage canvas(s.format.width, s.format.height, QImage::Format_RGB32);
        // The canvas starts in palette colour 0, or black without a palette. That colour shows
        // wherever the first RLE8 frame paints nothing.
        canvas.fill(s.format.palette.isEmpty() ? qRgb(0, 0, 0) : s.format.palette[0]);
        for (int k = 0; k < s.frames.size(); ++k) {
            const QByteArray& raw = s.frames[k];
            if (raw.isEmpty()) {  // a dropped frame repeats the previous one
                result.m_frames.push_back(canvas.copy());
                continue;
            }
            if (s.format.compression == kBiRle8) {
                decodeRle8(raw, s.format, canvas);
            } else {
                decodeRgb(raw, s.format, canvas);
            }
            result.m_frames.push_back(canvas.copy());
        }
        // Frame time goes from microseconds to whole milliseconds, at least 10: 66,667 gives 66,
        // while 0 or 5,000 give 10.
        result.m_intervalMs = std::max(10, int(s.microSecPerFrame / 1000));
    } catch (const EAviError& e) {
        // Frames decoded before the error are dropped, so an error always leaves IsEmpty() true.
        result.m_frames.clear();
        result.m_error = QString::fromUtf8(e.what());
    }
    return result;
}

}  // namespace rendo
