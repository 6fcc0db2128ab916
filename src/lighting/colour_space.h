// The colour space of the colour field and bar: hue, saturation and value
// held exactly, so that a packed colour shown in the field converts back to
// the very same packed colour.
#pragma once

#include <cstdint>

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

}  // namespace varkel
