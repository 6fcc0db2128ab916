// The colour field's colour space: every packed colour converts into it and
// back unchanged, and the field's axes land where the hue circle puts them.
#include <gtest/gtest.h>

#include "lighting/colour_space.h"

#include <vector>

using namespace varkel;

namespace {

// Red goes in the low byte: Packed(255, 0, 0) is 0x0000FF. Components must lie in 0 to 255, or
// they would spill into their neighbours.
uint32_t Packed(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

TEST(ColourSpace, EveryHueAtFullValueAndSaturationComesBackUnchanged) {
    // The six edges of the colour cube that the field's top row shows.
    for (int t = 0; t <= 255; ++t) {
        // Each edge holds one component at 255 and one at 0 while t moves the third, so value and
        // saturation must both be 1 and only the hue varies.
        const uint32_t edges[] = {Packed(255, t, 0), Packed(t, 255, 0), Packed(0, 255, t),
                                  Packed(0, t, 255), Packed(t, 0, 255), Packed(255, 0, t)};
        for (uint32_t packed : edges) {
            const HsvColour hsv = hsvOfPacked(packed);
            EXPECT_DOUBLE_EQ(hsv.value, 1.0) << std::hex << packed;
            EXPECT_DOUBLE_EQ(hsv.saturation, 1.0) << std::hex << packed;
            ASSERT_EQ(packedOfHsv(hsv), packed) << std::hex << packed;
        }
    }
}

TEST(ColourSpace, CornersAndEveryOtherColourComeBackUnchanged) {
    // Grey has no hue, so black and white are expected with hue 0, and black with saturation 0
    // too.
    const struct {
        uint32_t packed;
        HsvColour hsv;
    } corners[] = {
        {Packed(0, 0, 0), {0, 0, 0}},         {Packed(255, 255, 255), {0, 0, 1}},
        {Packed(255, 0, 0), {0, 1, 1}},       {Packed(0, 255, 0), {120, 1, 1}},
        {Packed(0, 0, 255), {240, 1, 1}},     {Packed(255, 255, 0), {60, 1, 1}},
        {Packed(0, 255, 255), {180, 1, 1}},   {Packed(255, 0, 255), {300, 1, 1}},
    };
    for (const auto& c : corners) {
        EXPECT_EQ(hsvOfPacked(c.packed), c.hsv) << std::hex << c.packed;
        EXPECT_EQ(packedOfHsv(c.hsv), c.packed) << std::hex << c.packed;
    }
    // All 16,777,216 colours are tried, and the first that fails ends the test.
    for (uint32_t packed = 0; packed <= 0xFFFFFF; ++packed)
        if (packedOfHsv(hsvOfPacked(packed)) != packed) FAIL() << std::hex << packed;
}

TEST(ColourSpace, OutOfRangeComponentsAreTakenAsTheNearestEnd) {
    EXPECT_EQ(packedOfHsv({360, 1, 1}), Packed(255, 0, 0));
    // Hue goes round the circle instead of stopping at an end: -120 is the same as 240, blue,
    // where clamping to 0 would give red. Saturation and value are clamped to 0 and 1.
    EXPECT_EQ(packedOfHsv({-120, 1, 1}), Packed(0, 0, 255));
    EXPECT_EQ(packedOfHsv({120, 2, 1.5}), Packed(0, 255, 0));
    EXPECT_EQ(packedOfHsv({120, -1, -1}), Packed(0, 0, 0));
}

}  // namespace

namespace {

TEST(ColourSpace, TheFieldsRowsArePixelForPixelTheConversionsColours) {
    // Widths such as 7 and 257 do not divide 360, so their hues fall between whole degrees.
    for (const int width : {1, 7, 240, 257, 360}) {
        const HueSweep sweep(width);
        std::vector<uint8_t> row(static_cast<std::size_t>(width) * 3);
        for (const double saturation : {0.0, 1.0 / 3, 0.5, 0.7, 1.0 - 1e-9, 1.0, 1.5, -0.5}) {
            sweep.fillRow(saturation, row.data());
            for (int x = 0; x < width; ++x) {
                // Pixel x has hue x * 360 / width: at width 240, pixel 80 is 120 degrees, green.
                // The last pixel stays below 360, so red is not repeated at the right edge.
                const uint32_t expected = packedOfHsv({x * 360.0 / width, saturation, 1.0});
                const uint8_t* p = &row[static_cast<std::size_t>(x) * 3];
                ASSERT_EQ(Packed(p[0], p[1], p[2]), expected) << "width " << width << " x " << x << " s " << saturation;
            }
        }
    }
}

}  // namespace
