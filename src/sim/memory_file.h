// The simulated keyboard's memory between runs: the device image in a small
// file, written atomically, with a tag and a checksum of its own so that a
// cut or foreign file is told apart from a keyboard whose areas are damaged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "profiles/profile_record.h"

namespace varkel::sim {

// $XDG_STATE_HOME/varkel-sim/<name>.mem, or ~/.local/state/varkel-sim/<name>.mem;
// empty when neither variable is set.
std::filesystem::path DefaultMemoryFilePath(const std::string& name);

// The stored image; nullopt when the file is missing, of another size, or
// fails its tag or checksum (the areas inside may hold any checksums).
std::optional<DeviceImage> LoadMemoryFile(const std::filesystem::path& path);

// Creates the folder (mode 0700) when missing and replaces the file.
bool SaveMemoryFile(const std::filesystem::path& path, const DeviceImage& image);

}  // namespace varkel::sim
