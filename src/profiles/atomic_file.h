// Whole-file reads and crash-safe whole-file writes for the profile files,
// the macro file and the settings file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace varkel {

// Writes `bytes` to a temporary file in the target's folder, flushes it to
// disk and renames it over `path`, so a reader sees either the old or the new
// content, never a part. Returns false (and leaves the old file) on failure,
// with the reason in `error` when given.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::error_code* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::error_code* error = nullptr);

// Reads the whole file; nullopt when it cannot be opened or read.
// Files larger than `limit` bytes are not read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  std::size_t limit = 64u << 20);

}  // namespace varkel
