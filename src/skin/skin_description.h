// Skin description files: the "SCREEN" section naming the page images and
// the "BUTTONPOS" section with one control per line, in file order.
#pragma once

#include "skin/skin_rect.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varkel {

// One "BUTTONPOS" value: "name,x,y,w,h,a,b,c,d" with the later fields
// optional.
struct ControlLine {
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int a = 0;
    int b = 0;
    int c = -1;
    int d = -1;
};

constexpr size_t kMaxControlNameLength = 259;
// Numbers are clamped to this magnitude, so rectangle arithmetic on absurd
// values cannot overflow.
constexpr int kMaxSkinCoordinate = 1 << 20;

// Parses a value. The name runs up to the first comma; the numbers read like
// "%d" and the parse stops at the first field that is not a number, leaving
// the defaults after it. nullopt when the line creates no control: an empty
// or over-long name, w <= 0 or h <= 0.
std::optional<ControlLine> ParseControlLine(std::string_view value);

// Where a control sits and where its caption goes.
struct ControlGeometry {
    SkinRect rect;
    SkinRect textRect;
    int slantX = 0;
    int slantY = 0;
};

// With c and d both negative, a and b are a slant and the text rectangle
// gives way to it; otherwise (a, b, a + c, b + d) is a text rectangle whose
// horizontal and vertical extents are each taken only when they lie within
// the control.
ControlGeometry GeometryOf(const ControlLine& line);

struct SkinDescription {
    // "SCREEN" values, as written (empty when the key is missing).
    std::string normal;
    std::string over;
    std::string down;
    std::string disable;
    std::string mask;
    // The "BUTTONPOS" lines that create a control, in file order.
    std::vector<ControlLine> controls;
};

SkinDescription ParseSkinDescription(std::span<const uint8_t> text);
// nullopt when the file does not exist or cannot be read.
std::optional<SkinDescription> ReadSkinDescription(const std::filesystem::path& path);

}  // namespace varkel
