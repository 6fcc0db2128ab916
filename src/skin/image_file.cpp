#include "skin/image_file.h"

#include "profiles/atomic_file.h"
#include "skin/bmp_reader.h"
#include "skin/jpeg_reader.h"

#include <string>

namespace varkel {
namespace {
// Far above any skin picture; keeps a stray huge file from being read.
constexpr size_t kMaxImageFileBytes = size_t{256} << 20;
}  // namespace

bool IsJpegFileName(std::string_view fileName) {
    // Only the last point counts: "a.jpg.bmp" gives ".bmp", and "A.JPG" is not taken for a JPEG.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = fileName.substr(dot);
    return ext == ".jpg" || ext == ".jpeg";
}

bool ReadSkinPictureRows(const std::filesystem::path& path, std::span<const RowBand> bands, RowSink& sink) {
    // With an error code the check returns false for a missing path instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto bytes = ReadWholeFile(path, kMaxImageFileBytes);
    if (!bytes) return false;
    return IsJpegFileName(path.filename().string()) ? DecodeJpegRows(*bytes, bands, sink)
                                                    : DecodeBmpRows(*bytes, bands, sink);
}

std::optional<SkinImage> LoadSkinImage(const std::filesystem::path& path) {
    SkinImageSink sink;
    if (!ReadSkinPictureRows(path, {}, sink)) return std::nullopt;
    return std::move(sink.image);
}

std::filesystem::path DoubleSizePath(const std::filesystem::path& path) {
    std::filesystem::path doubled = path;
    doubled.replace_filename(path.stem().string() + "@2x" + path.extension().string());
    return doubled;
}

std::filesystem::path SkinFilePath(const std::filesystem::path& folder, std::string_view fileName) {
    std::string name(fileName);
    for (char& c : name) {
        // Elsewhere than on Windows a backslash is an ordinary name character, so "sub\a.bmp"
        // would name one file rather than a file in a folder.
        if (c == '\\') c = '/';
    }
    return folder / name;
}

}  // namespace varkel
