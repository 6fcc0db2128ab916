// Images of a skin as the engine holds them: 24-bit RGB, rows top-down,
// three bytes per pixel (R, G, B) with no row padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varkel {

// A colour packed as 0x00BBGGRR (red in the low byte).
using PackedColour = uint32_t;

constexpr PackedColour PackColour(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<PackedColour>(r) | (static_cast<PackedColour>(g) << 8) |
           (static_cast<PackedColour>(b) << 16);
}
constexpr uint8_t RedOf(PackedColour c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(PackedColour c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(PackedColour c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

struct SkinImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes

    SkinImage() = default;
    SkinImage(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* row(int y) { return rgb.data() + static_cast<std::size_t>(y) * width * 3; }
    const uint8_t* row(int y) const { return rgb.data() + static_cast<std::size_t>(y) * width * 3; }
    // The pixel packed as 0x00BBGGRR; the caller checks contains().
    PackedColour pixel(int x, int y) const {
        const uint8_t* p = row(y) + x * 3;
        return PackColour(p[0], p[1], p[2]);
    }
};

// Largest image the readers accept: no skin comes near it, and it keeps a
// damaged or hostile header from asking for gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

}  // namespace varkel
