/*
 * Builds an uncompressed or RLE8 AVI file of 8-bit palette frames. The constructor fixes the size,
 * frame time and palette, and AddFrame stores whole frames with one index per pixel. Bytes encodes
 * every frame and writes the RIFF structure around them. A local buffer writes little-endian
 * numbers and chunks whose sizes are filled in when each chunk closes, so a header can be written
 * before its length is known. Save writes the result in one call.
 */
#include "tools/TAviWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/AtomicFile.h"

namespace rendo::tools {

namespace {

class TBuffer {
public:
    void u8(std::uint8_t v) { m_b.push_back(v); }
    // Low byte first, little-endian as RIFF needs; u32 builds on u16 the same way.
    void u16(std::uint16_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void id(const char* four) { m_b.insert(m_b.end(), four, four + 4); }
    void bytes(const std::vector<std::uint8_t>& v) { m_b.insert(m_b.end(), v.begin(), v.end()); }
    // Starts a chunk (or list) and returns where its size goes.
    std::size_t open(const char* four) {
        id(four);
        const std::size_t at = m_b.size();
        u32(0);
        return at;
    }
    void close(std::size_t at) {
        // The size counts only what follows the 4-byte size field: with the field at 12 and the
        // buffer now 36 long, the size is 36 - 12 - 4 = 20.
        const std::uint32_t size = std::uint32_t(m_b.size() - at - 4);
        for (int k = 0; k < 4; ++k) {
            m_b[at + k] = std::uint8_t(size >> (8 * k));
        }
        // An odd-sized chunk gets one pad byte after it, not counted in its size, so the next
        // chunk starts on an even offset.
        if (size & 1) {
            u8(0);
        }
    }
    std::vector<std::uint8_t>& data() { return m_b; }

private:
    std::vector<std::uint8_t> m_b;
};

int stride(int width) {
    // Each bitmap row is padded to a multiple of 4 bytes: width 5 gives 8, and width 8 stays 8.
    return (width + 3) / 4 * 4;
}

}  // namespace

TAviWriter::TAviWriter(int width, int height, int microSecPerFrame, std::vector<TColour> palette)
    : m_width(width),
      m_height(height),
      m_microSecPerFrame(microSecPerFrame),
      m_palette(std::move(palette)) {
    // An 8-bit index can address at most 256 colours, and an empty palette is refused.
    if (width <= 0 || height <= 0 || m_palette.empty() || m_palette.size() > 256) {
        throw std::invalid_argument("AVI frame size or palette out of range");
    }
}

void TAviWriter::AddFrame(const std::vector<std::uint8_t>& pixels) {
    // A frame holds one byte per pixel, row by row from the top; the size is computed in size_t so
    // that a large frame cannot overflow int.
    if (pixels.size() != std::size_t(m_width) * std::size_t(m_height)) {
        throw std::invalid_argument("frame of the wrong size");
    }
    m_frames.push_back(pixels);
}

std::vector<std::uint8_t> TAviWriter::EncodeRle8(const std::vector<std::uint8_t>& pixels, int width,
                                                 int height) {
    std::vector<std::uint8_t> out;
    // Rows go bottom-up, as bitmaps are stored, so the last row of pixels is encoded first.
    for (int row = height - 1; row >= 0; --row) {
        const std::uint8_t* line = pixels.data() + std::size_t(row) * std::size_t(width);
        int x = 0;
        while (x < width) {
            int run = 1;
            // A run is capped at 255, the largest count byte, so 300 equal pixels give runs of 255
            // and 45.
            while (x + run < width && run < 255 && line[x + run] == line[x]) {
                ++run;
            }
            // A run of two or more is written as its count followed by the index.
            if (run >= 2) {
                out.push_back(std::uint8_t(run));
                out.push_back(line[x]);
                x += run;
                continue;
            }
            // Literal indices up to the next pair of equal ones (at least three,
            // as escapes 0-2 mean something else).
            int literal = 1;
            // The literal stretch stops just before two equal neighbours, which then start a run:
            // indices 1 2 3 4 4 give the block 0 3 1 2 3 plus a pad byte, then the run 2 4.
            while (x + literal < width && literal < 255 &&
                   !(x + literal + 1 < width && line[x + literal] == line[x + literal + 1])) {
                ++literal;
            }
            // One or two literal indices go out as runs of length 1, because an absolute block
            // needs at least three.
            if (literal < 3) {
                for (int k = 0; k < literal; ++k) {
                    out.push_back(1);
                    out.push_back(line[x + k]);
                }
            } else {
                out.push_back(0);
                out.push_back(std::uint8_t(literal));
                out.insert(out.end(), line + x, line + x + literal);
                // An absolute block must end on a 16-bit boundary, so an odd count gets one zero
                // byte.
                if (literal & 1) {
                    out.push_back(0);
                }
            }
            x += literal;
        }
        out.push_back(0);
        out.push_back(row == 0 ? 1 : 0);  // end of line, or of the picture
    }
    return out;
}

std::vector<std::uint8_t> TAviWriter::Bytes(Encoding encoding) const {
    const bool rle = encoding == Encoding::Rle8;
    std::vector<std::vector<std::uint8_t>> data;
    // Every frame is encoded before the headers are written, because the headers need the largest
    // encoded size.
    for (const auto& frame : m_frames) {
        if (rle) {
            data.push_back(EncodeRle8(frame, m_width, m_height));
            continue;
        }
        std::vector<std::uint8_t> rows;
        const int s = stride(m_width);
        for (int row = m_height - 1; row >= 0; --row) {
            const auto* line = frame.data() + std::size_t(row) * std::size_t(m_width);
            rows.insert(rows.end(), line, line + m_width);
            // Each row is padded with zeros up to the stride.
            rows.insert(rows.end(), std::size_t(s - m_width), 0);
        }
        data.push_back(std::move(rows));
    }
    std::uint32_t largest = 0;
    for (const auto& d : data) {
        largest = std::max<std::uint32_t>(largest, std::uint32_t(d.size()));
    }
    const std::uint32_t frames = std::uint32_t(m_frames.size());
    // The uncompressed image size uses the padded stride: width 5 and height 3 give 8 * 3 = 24.
    const std::uint32_t imageSize = std::uint32_t(stride(m_width) * m_height);

    TBuffer b;
    // Chunks are opened in nesting order and closed innermost first, so each size covers its
    // children: avih and strl inside hdrl, strh and strf inside strl, and everything inside RIFF.
    const std::size_t riff = b.open("RIFF");
    b.id("AVI ");
    const std::size_t hdrl = b.open("LIST");
    b.id("hdrl");
    const std::size_t avih = b.open("avih");
    b.u32(std::uint32_t(m_microSecPerFrame));
    b.u32(0);        // max bytes per second
    b.u32(0);        // padding granularity
    b.u32(0x10);     // flags: has index
    b.u32(frames);   // total frames
    b.u32(0);        // initial frames
    b.u32(1);        // streams
    b.u32(largest);  // suggested buffer size
    b.u32(std::uint32_t(m_width));
    b.u32(std::uint32_t(m_height));
    for (int k = 0; k < 4; ++k) {
        b.u32(0);
    }
    b.close(avih);
    const std::size_t strl = b.open("LIST");
    b.id("strl");
    const std::size_t strh = b.open("strh");
    b.id("vids");
    // The handler code names the encoding: mrle for RLE8 and DIB for raw.
    b.id(rle ? "mrle" : "DIB ");
    b.u32(0);                                  // flags
    b.u16(0);                                  // priority
    b.u16(0);                                  // language
    b.u32(0);                                  // initial frames
    // Scale over rate gives seconds per frame: 40000 microseconds gives 40000/1000000 = 1/25 s,
    // which is 25 frames per second.
    b.u32(std::uint32_t(m_microSecPerFrame));  // scale
    b.u32(1000000);                            // rate
    b.u32(0);                                  // start
    b.u32(frames);                             // length
    b.u32(largest);
    b.u32(0xFFFFFFFF);  // quality
    b.u32(0);           // sample size
    b.u16(0);
    b.u16(0);
    b.u16(std::uint16_t(m_width));
    b.u16(std::uint16_t(m_height));
    b.close(strh);
    const std::size_t strf = b.open("strf");
    // The stream format is a 40-byte bitmap header followed by the palette: one plane, 8 bits per
    // pixel, and compression 1 for RLE8 or 0 for raw.
    b.u32(40);
    b.u32(std::uint32_t(m_width));
    b.u32(std::uint32_t(m_height));
    b.u16(1);
    b.u16(8);
    b.u32(rle ? 1 : 0);
    b.u32(rle ? largest : imageSize);
    b.u32(0);
    b.u32(0);
    b.u32(std::uint32_t(m_palette.size()));
    b.u32(0);
    // Each palette entry is written as blue, green, red and a zero byte.
    for (const TColour& c : m_palette) {
        b.u8(c.b);
        b.u8(c.g);
        b.u8(c.r);
        b.u8(0);
    }
    b.close(strf);
    b.close(strl);
    b.close(hdrl);
    const std::size_t movi = b.open("LIST");
    b.id("movi");
    std::vector<std::uint32_t> offsets;
    for (const auto& d : data) {
        // Index offsets are measured from the movi list's type code at movi + 4 to the id of each
        // chunk.
        offsets.push_back(std::uint32_t(b.data().size() - (movi + 4)));
        // Frame chunks are 00dc for compressed data and 00db for raw, both in stream 0.
        const std::size_t chunk = b.open(rle ? "00dc" : "00db");
        b.bytes(d);
        b.close(chunk);
    }
    b.close(movi);
    const std::size_t idx = b.open("idx1");
    for (std::size_t k = 0; k < data.size(); ++k) {
        b.id(rle ? "00dc" : "00db");
        b.u32(0x10);  // key frame
        b.u32(offsets[k]);
        // Each index entry gives the data size of its chunk, without the pad byte.
        b.u32(std::uint32_t(data[k].size()));
    }
    b.close(idx);
    // RIFF is closed last, so its size includes the index.
    b.close(riff);
    return std::move(b.data());
}

void TAviWriter::Save(const std::string& path, Encoding encoding) const {
    const std::vector<std::uint8_t> bytes = Bytes(encoding);
    // The whole file is built in memory first and handed over as one string.
    platform::writeFileAtomically(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace rendo::tools
