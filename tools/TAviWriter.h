#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rendo::tools {

// Writes a small AVI file of 8-bit palette frames, uncompressed or RLE8: the
// form of the progress animation that the program shows. Frames are given
// top row first, one palette index per pixel.
class TAviWriter {
public:
    enum class Encoding { Uncompressed, Rle8 };
    struct TColour {
        std::uint8_t r = 0, g = 0, b = 0;
    };

    TAviWriter(int width, int height, int microSecPerFrame, std::vector<TColour> palette);

    void AddFrame(const std::vector<std::uint8_t>& pixels);
    std::vector<std::uint8_t> Bytes(Encoding encoding) const;
    // Written through a temporary file; throws std::runtime_error on failure.
    void Save(const std::string& path, Encoding encoding) const;

    // One frame in RLE8, rows bottom-up as the bitmap stores them.
    static std::vector<std::uint8_t> EncodeRle8(const std::vector<std::uint8_t>& pixels, int width,
                                                int height);

private:
    int m_width;
    int m_height;
    int m_microSecPerFrame;
    std::vector<TColour> m_palette;
    std::vector<std::vector<std::uint8_t>> m_frames;
};

}  // namespace rendo::tools
