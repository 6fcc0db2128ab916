// Reading a skin image file by the skin format's rule: ".jpg" and ".jpeg"
// (exactly, in lower case) are JPEG, every other file is a BMP.
#pragma once

#include "skin/skin_image.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace varkel {

// True when the text from the last point of the file name is ".jpg" or
// ".jpeg", compared exactly.
bool IsJpegFileName(std::string_view fileName);

// The image, or nullopt when the file is missing, unreadable, of the wrong
// content for its name, or has zero width or height.
std::optional<SkinImage> LoadSkinImage(const std::filesystem::path& path);

// The rows of `bands` (every row when empty) of a skin picture file into
// `sink`, decoding no more of the file than those rows need. False when the
// file gives no picture (as LoadSkinImage) or the sink stops.
bool ReadSkinPictureRows(const std::filesystem::path& path, std::span<const RowBand> bands, RowSink& sink);

// The same picture drawn for twice the resolution, beside it: "name@2x.bmp"
// for "name.bmp" (the mark goes before the last point of the file name).
std::filesystem::path DoubleSizePath(const std::filesystem::path& path);

// Joins a skin folder and a file name from a description. Skins made on
// Windows write subfolders with backslashes; they name folders here too.
std::filesystem::path SkinFilePath(const std::filesystem::path& folder, std::string_view fileName);

}  // namespace varkel
