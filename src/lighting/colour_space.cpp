#include "lighting/colour_space.h"

#include <algorithm>
#include <cmath>

namespace varkel {

namespace {
uint32_t Channel(double unit) { return static_cast<uint32_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0)); }
}  // namespace

HsvColour hsvOfPacked(uint32_t packed) {
    const double r = (packed & 0xFF) / 255.0;
    const double g = ((packed >> 8) & 0xFF) / 255.0;
    const double b = ((packed >> 16) & 0xFF) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double chroma = max - min;
    HsvColour hsv;
    hsv.value = max;
    if (max <= 0) return hsv;
    hsv.saturation = chroma / max;
    if (chroma <= 0) return hsv;
    double sector = 0;
    if (max == r) {
        sector = (g - b) / chroma;
    } else if (max == g) {
        sector = (b - r) / chroma + 2;
    } else {
        sector = (r - g) / chroma + 4;
    }
    hsv.hue = std::fmod(sector * 60.0 + 360.0, 360.0);
    return hsv;
}

uint32_t packedOfHsv(const HsvColour& colour) {
    double hue = std::fmod(colour.hue, 360.0);
    if (hue < 0) hue += 360.0;
    const double s = std::clamp(colour.saturation, 0.0, 1.0);
    const double v = std::clamp(colour.value, 0.0, 1.0);
    const double chroma = v * s;
    const double sector = hue / 60.0;
    const double x = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
        case 0: r = chroma; g = x; break;
        case 1: r = x; g = chroma; break;
        case 2: g = chroma; b = x; break;
        case 3: g = x; b = chroma; break;
        case 4: r = x; b = chroma; break;
        default: r = chroma; b = x; break;
    }
    const double m = v - chroma;
    return Channel(r + m) | (Channel(g + m) << 8) | (Channel(b + m) << 16);
}

}  // namespace varkel
