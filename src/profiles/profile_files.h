// The five profile files under <program folder>/config and exported profile
// files: one raw ProfileRecord each, validated by length and record checksum.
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

// Loads profile `index` (or all five for -1) from its file; a missing or
// invalid file gets the factory contents and is written back. Afterwards the
// device image, the action texts and the applied repeat values follow the
// current profile. An index above 4 does nothing.
void LoadProfiles(ProfileSet& set, const std::filesystem::path& programFolder, int index);

// Stores the record checksum of profile `index` (or all five for -1) and
// writes its file atomically; then refreshes the action texts. Returns false
// when a file could not be written (the record stays in memory).
bool SaveProfiles(ProfileSet& set, const std::filesystem::path& programFolder, int index);

class BackgroundFileWriter;
// The same as SaveProfiles, except that the files are written by `writer` on
// its own thread: the records are copied as they are now, and a file that
// cannot be written is skipped.
void QueueProfileSaves(ProfileSet& set, const std::filesystem::path& programFolder, int index,
                       BackgroundFileWriter& writer);

// Writes the edited profile (with its record checksum set) to `path`.
bool ExportProfile(ProfileSet& set, const std::filesystem::path& path);

// Replaces the edited profile with the record in `path` when that file is
// valid; the edited profile is untouched otherwise. Nothing is saved here.
bool ImportProfile(ProfileSet& set, const std::filesystem::path& path);

}  // namespace varkel
