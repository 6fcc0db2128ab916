// JPEG files decoded to 24-bit RGB through libjpeg(-turbo).
#pragma once

#include "skin/skin_image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace varkel {

// Decodes a baseline or progressive JPEG (greyscale, YCbCr, RGB; CMYK is
// not a skin format). nullopt for a damaged file; never exits or prints.
std::optional<SkinImage> DecodeJpeg(std::span<const uint8_t> file);

// Decodes the rows of `bands` (top to bottom, not overlapping; every row
// when empty) into `sink`; rows between the bands are skipped without
// being put together, and decoding stops after the last band. The rows
// given are exactly those of a whole decode. False for a damaged file or
// when the sink stops.
bool DecodeJpegRows(std::span<const uint8_t> file, std::span<const RowBand> bands, RowSink& sink);

}  // namespace varkel
