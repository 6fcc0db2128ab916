// The five profile files under <program folder>/config and exported profile
// files: one raw ProfileRecord each, validated by length and record checksum.
// Reading and writing them is the store's (ProfileStore).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "profiles/profile_set.h"

namespace varkel {

// <programFolder>/config/Default<index + 1>.pro. The name never follows the
// profile's own name.
std::filesystem::path ProfileFilePath(const std::filesystem::path& programFolder, int index);
// <programFolder>/config/macro.qrx, the macro library.
std::filesystem::path MacroFilePath(const std::filesystem::path& programFolder);

// A profile file is exactly one record whose stored checksum matches; the
// area checksums inside are not looked at. nullopt for anything else.
std::optional<ProfileRecord> ParseProfileFile(std::span<const uint8_t> bytes);

// Why a file is no profile file, as far as can be told without reading it
// (a plain file of one record's length), or after parsing it (Damaged).
enum class ProfileFileProblem { None, Unreadable, NotAPlainFile, WrongSize, Damaged };
struct ProfileFileCheck {
    ProfileFileProblem problem = ProfileFileProblem::None;
    std::error_code error;   // Unreadable: the system's reason
    std::uintmax_t size = 0; // WrongSize: the file's size
    explicit operator bool() const { return problem == ProfileFileProblem::None; }
};
ProfileFileCheck CheckProfileFile(const std::filesystem::path& path);
std::optional<ProfileRecord> ReadProfileFile(const std::filesystem::path& path);

}  // namespace varkel
