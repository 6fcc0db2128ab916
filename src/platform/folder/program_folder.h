// The program folder: the folder of the running executable. Every file the
// program and its tools read or write is named relative to it, so a build
// folder or an unpacked copy is a complete, portable program. An installed
// layout would hang off this one lookup.
#pragma once

#include <filesystem>

namespace varkel::platform {

// The folder of the running executable; the current folder when the
// executable cannot be found.
std::filesystem::path ExecutableFolder();

}  // namespace varkel::platform
