// Windows bitmap (BMP) files: decoding to 24-bit RGB, and the horizontal runs
// of non-transparent pixels that give a window its shape.
#pragma once

#include "skin/skin_image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace varkel {

// Decodes an uncompressed or bit-field BMP of 1, 4, 8, 16, 24 or 32 bits per
// pixel, bottom-up or top-down. nullopt for anything else, for a damaged or
// truncated file, and for zero width or height.
std::optional<SkinImage> DecodeBmp(std::span<const uint8_t> file);
// The rows of `bands` (every row when empty) into `sink`, as DecodeJpegRows.
bool DecodeBmpRows(std::span<const uint8_t> file, std::span<const RowBand> bands, RowSink& sink);

// One row segment [left, right) of row y (rows counted from the top).
struct MaskRun {
    int y = 0;
    int left = 0;
    int right = 0;
    friend bool operator==(const MaskRun&, const MaskRun&) = default;
};

struct MaskRuns {
    int width = 0;
    int height = 0;
    std::vector<MaskRun> runs;  // row by row from the top, left to right
};

// The maximal runs of pixels that differ from `transparent` (0x00BBGGRR).
// Pixels are compared in the file's own format: the palette entry's colour
// for 8 bits, the colour packed into the file's 16-bit layout, 24-bit RGB,
// and the colour bits of a 32-bit pixel. Only 8, 16, 24 and 32 bits per
// pixel give a shape; other depths and unreadable files give nullopt.
std::optional<MaskRuns> MaskRunsFromBmp(std::span<const uint8_t> file, PackedColour transparent);

}  // namespace varkel
