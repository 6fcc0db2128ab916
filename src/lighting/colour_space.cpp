/*
 * Converts between packed RGB and HSV and fills rows of a hue gradient. SectorOf and ShareOf serve
 * both packedOfHsv and HueSweep, which keeps a row equal to single conversions. The sweep stores
 * sector and share per column when built, and fillRow can then run for any number of saturations.
 */
#include "lighting/colour_space.h"

#include <algorithm>
#include <cmath>

namespace varkel {

namespace {
// Clamping comes before rounding, so a sum slightly above 1 cannot spill past 255 into the
// neighbouring channel.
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
    // Black leaves before the division by max, and a grey below before the division by chroma.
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
    // With red strongest the sector can be negative: magenta has (0 - 1) / 1 = -1, so -60 + 360 =
    // 300 degrees.
    hsv.hue = std::fmod(sector * 60.0 + 360.0, 360.0);
    return hsv;
}

namespace {
double SectorOf(double hue) {
    hue = std::fmod(hue, 360.0);
    // fmod keeps the sign of the hue, so -30 becomes 330 here.
    if (hue < 0) hue += 360.0;
    return hue / 60.0;
}
// The middle channel's share of the chroma in a sector of the hue circle.
double ShareOf(double sector) { return 1 - std::fabs(std::fmod(sector, 2.0) - 1); }
}  // namespace

uint32_t packedOfHsv(const HsvColour& colour) {
    const double s = std::clamp(colour.saturation, 0.0, 1.0);
    const double v = std::clamp(colour.value, 0.0, 1.0);
    const double chroma = v * s;
    const double sector = SectorOf(colour.hue);
    const double x = chroma * ShareOf(sector);
    double r = 0, g = 0, b = 0;
    // Hue 90 at full saturation and value is sector 1.5 with share 0.5, so case 1 gives 128, 255,
    // 0. The default takes sector 5, and also 6, which a tiny negative hue reaches by rounding;
    // the share is 0 there, giving red.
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

HueSweep::HueSweep(int width) {
    columns_.reserve(static_cast<std::size_t>(std::max(width, 0)));
    for (int x = 0; x < width; ++x) {
        const double sector = SectorOf(x * 360.0 / width);
        columns_.push_back({static_cast<int>(sector), ShareOf(sector)});
    }
}

void HueSweep::fillRow(double saturation, uint8_t* rgb) const {
    // The same arithmetic as packedOfHsv at value 1, where the chroma is the
    // saturation: the strongest channel and the weakest are the same along
    // the whole row, only the middle one changes.
    const double chroma = std::clamp(saturation, 0.0, 1.0);
    const double m = 1.0 - chroma;
    // Summed as in packedOfHsv instead of written as 255, so that both round alike.
    const auto top = static_cast<uint8_t>(Channel(chroma + m));
    const auto bottom = static_cast<uint8_t>(Channel(0.0 + m));
    for (const Column& column : columns_) {
        const auto middle = static_cast<uint8_t>(Channel(chroma * column.share + m));
        uint8_t r = top, g = bottom, b = bottom;
        switch (column.sector) {
            case 0: g = middle; break;
            case 1: r = middle; g = top; break;
            case 2: r = bottom; g = top; b = middle; break;
            case 3: r = bottom; g = middle; b = top; break;
            case 4: r = middle; b = top; break;
            default: b = middle; break;
        }
        *rgb++ = r;
        *rgb++ = g;
        *rgb++ = b;
    }
}

}  // namespace varkel
