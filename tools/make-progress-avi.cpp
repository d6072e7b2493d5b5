// Makes the progress animation shown while the wizard works: a ring of dots
// whose bright head goes round, 32 x 32 pixels, twelve frames, RLE8 (or
// uncompressed with --uncompressed).
//
//   make-progress-avi OUTPUT.avi [--uncompressed]

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <numbers>

#include "tools/TAviWriter.h"

using rendo::tools::TAviWriter;

namespace {

constexpr int kSide = 32;
constexpr int kFrames = 12;
constexpr int kDots = 12;
constexpr int kShades = 12;  // palette 1..12: from the faintest to the head

std::vector<TAviWriter::TColour> palette() {
    std::vector<TAviWriter::TColour> colours;
    colours.push_back({240, 240, 240});  // the dialog's background
    for (int k = 0; k < kShades; ++k) {
        const double t = double(k) / (kShades - 1);  // 0 faint .. 1 head
        auto mix = [t](int faint, int head) {
            return std::uint8_t(std::lround(faint + (head - faint) * t));
        };
        colours.push_back({mix(214, 24), mix(222, 92), mix(236, 196)});
    }
    return colours;
}

std::vector<std::uint8_t> frame(int step) {
    std::vector<std::uint8_t> pixels(kSide * kSide, 0);
    const double centre = (kSide - 1) / 2.0;
    for (int dot = 0; dot < kDots; ++dot) {
        const double angle = 2 * std::numbers::pi * dot / kDots - std::numbers::pi / 2;
        const double cx = centre + 11.5 * std::cos(angle);
        const double cy = centre + 11.5 * std::sin(angle);
        // How far behind the head this dot is.
        const int behind = ((step - dot) % kDots + kDots) % kDots;
        const int shade = kShades - behind;  // 12 for the head down to 1
        const double radius = behind == 0 ? 3.4 : 2.6;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (std::hypot(x - cx, y - cy) <= radius) {
                    pixels[std::size_t(y) * kSide + std::size_t(x)] = std::uint8_t(shade);
                }
            }
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--uncompressed") != 0)) {
        std::fprintf(stderr, "usage: make-progress-avi OUTPUT.avi [--uncompressed]\n");
        return 2;
    }
    try {
        TAviWriter writer(kSide, kSide, 83333, palette());
        for (int k = 0; k < kFrames; ++k) {
            writer.AddFrame(frame(k));
        }
        writer.Save(argv[1],
                    argc == 3 ? TAviWriter::Encoding::Uncompressed : TAviWriter::Encoding::Rle8);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-progress-avi: %s\n", e.what());
        return 1;
    }
    return 0;
}
