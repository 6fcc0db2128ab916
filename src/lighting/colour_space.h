// The colour space of the colour field and bar: hue, saturation and value
// held exactly, so that a packed colour shown in the field converts back to
// the very same packed colour.
#pragma once

#include <cstdint>
#include <vector>

namespace varkel {

struct HsvColour {
    double hue = 0;         // degrees, 0 to below 360
    double saturation = 0;  // 0 to 1
    double value = 0;       // 0 to 1
    friend bool operator==(const HsvColour&, const HsvColour&) = default;
};

// A packed colour (0x00BBGGRR) in the field's colour space. Greys have hue
// 0, black also saturation 0.
HsvColour hsvOfPacked(uint32_t packed);
// The packed colour of a field colour; components outside their range are
// taken as the nearest end (a hue as its angle modulo 360).
uint32_t packedOfHsv(const HsvColour& colour);

// The rows of the colour field: across `width` pixels the hue runs from 0
// (pixel x has hue x * 360 / width), at full value. Each channel's share of
// a column's hue is worked out once, so a row costs one rounding a pixel
// instead of a whole conversion; the pixels are packedOfHsv's exactly.
class HueSweep {
public:
    explicit HueSweep(int width);
    // The row at `saturation` into `rgb`: width * 3 bytes (R, G, B).
    void fillRow(double saturation, uint8_t* rgb) const;

private:
    struct Column {
        int sector;    // which sixth of the hue circle
        double share;  // of the middle channel, at full saturation
    };
    std::vector<Column> columns_;
};

}  // namespace varkel
