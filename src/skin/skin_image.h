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

// Rows [top, bottom) of a picture.
struct RowBand {
    int top = 0;
    int bottom = 0;
};

// Takes a picture row by row, top to bottom, from a reader that decodes
// only the rows asked for: a page keeps small parts of most pictures, and
// never needs the whole picture in memory for them.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The picture's size, before any row; false stops the reading.
    virtual bool begin(int width, int height) = 0;
    // Where row y goes: width * 3 bytes (R, G, B). The reader may ask for
    // up to 16 rows before it fills them; they must not share memory.
    virtual uint8_t* rowBuffer(int y) = 0;
    // Row y is in its buffer.
    virtual void rowDone(int y) { (void)y; }
};

// Takes every row into a SkinImage.
class SkinImageSink : public RowSink {
public:
    bool begin(int width, int height) override {
        image = SkinImage(width, height);
        return true;
    }
    uint8_t* rowBuffer(int y) override { return image.row(y); }

    SkinImage image;
};

// Largest image the readers accept: no skin comes near it, and it keeps a
// damaged or hostile header from asking for gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

}  // namespace varkel
