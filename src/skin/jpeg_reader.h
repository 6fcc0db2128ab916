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

}  // namespace varkel
