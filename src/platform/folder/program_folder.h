// Where the program's files are. Two layouts share one lookup:
//
// - portable: "config-set.ini" sits beside the executable (a build folder or
//   an unpacked copy). Every file is in that one folder, read and written.
// - installed: the executable is in <prefix>/bin and its read-only files in
//   <prefix>/share/varkel. The settings, the profiles and the macro library
//   go to $XDG_CONFIG_HOME/varkel, the report trace to $XDG_STATE_HOME/varkel.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace varkel::platform {

struct ProgramFolders {
    // Only read: the skins, the tray icons, the factory settings, Font/.
    std::filesystem::path files;
    // Read and written: config.ini and config/ (profiles, macro library).
    std::filesystem::path settings;
    // The report trace.
    std::filesystem::path state;
    bool installed = false;
};

// A value of the process environment, or nothing when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// One folder for everything: the portable layout.
ProgramFolders PortableFolders(const std::filesystem::path& folder);

// The layout of a program whose executable is in `executableFolder`:
// portable when the factory settings sit beside it, installed when they sit
// in ../share/varkel, portable again when neither holds them.
ProgramFolders LocateProgramFolders(const std::filesystem::path& executableFolder,
                                    const EnvironmentLookup& environment);
// The same for the running executable and the process environment.
ProgramFolders LocateProgramFolders();

// Creates the writable folders of an installed layout (only for the user).
// False when the settings folder cannot be made.
bool MakeWritableFolders(const ProgramFolders& folders);

// The folder of the running executable; the current folder when the
// executable cannot be found.
std::filesystem::path ExecutableFolder();

}  // namespace varkel::platform
