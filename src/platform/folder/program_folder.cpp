/*
 * Works out which folders the program reads and writes, from the place of its executable and the
 * environment. The test for the factory settings file picks the layout, and the XDG variables and
 * the home folder are consulted just for an installed one. Locating creates nothing on disk;
 * MakeWritableFolders does that as a separate step, which an installed layout needs before its
 * first write.
 */
#include "platform/folder/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace varkel::platform {

namespace {

constexpr char kFactorySettings[] = "config-set.ini";
constexpr char kProgramName[] = "varkel";

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// $HOME, else the home folder of the user's account entry.
std::filesystem::path HomeFolder(const EnvironmentLookup& environment) {
    if (auto home = environment("HOME"); home && !home->empty()) return *home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing account entry also returns 0 but leaves `found` null, hence both tests. pw_dir
    // points into `buffer`; the returned path copies it before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), else its default under the home folder.
std::filesystem::path BaseFolder(const EnvironmentLookup& environment, const char* variable,
                                 const std::filesystem::path& underHome) {
    if (auto value = environment(variable); value && !value->empty()) {
        std::filesystem::path path(*value);
        if (path.is_absolute()) return path;
    }
    return HomeFolder(environment) / underHome;
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    // With the error code overload a missing or unreachable path counts as no file instead of
    // throwing.
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

ProgramFolders PortableFolders(const std::filesystem::path& folder) { return {folder, folder, folder, false}; }

ProgramFolders LocateProgramFolders(const std::filesystem::path& executableFolder,
                                    const EnvironmentLookup& environment) {
    // Tested first, so settings beside the executable win even when a shared folder exists too.
    if (IsFile(executableFolder / kFactorySettings)) return PortableFolders(executableFolder);
    // The ".." is resolved in the text alone, without following links: /usr/bin becomes
    // /usr/share/varkel.
    const std::filesystem::path shared = (executableFolder / ".." / "share" / kProgramName).lexically_normal();
    if (!IsFile(shared / kFactorySettings)) return PortableFolders(executableFolder);
    ProgramFolders folders;
    folders.files = shared;
    folders.settings = BaseFolder(environment, "XDG_CONFIG_HOME", ".config") / kProgramName;
    folders.state = BaseFolder(environment, "XDG_STATE_HOME", std::filesystem::path(".local") / "state") / kProgramName;
    folders.installed = true;
    return folders;
}

ProgramFolders LocateProgramFolders() { return LocateProgramFolders(ExecutableFolder(), ProcessEnvironment); }

bool MakeWritableFolders(const ProgramFolders& folders) {
    if (!folders.installed) return true;
    std::error_code error;
    for (const auto& folder : {folders.settings, folders.state}) {
        // create_directories returns true just when it made the folder, so a folder that already
        // exists keeps the permissions its user gave it. A failure here does not stop the loop.
        if (std::filesystem::create_directories(folder, error))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    // Judged by the settings folder alone: a state folder that could not be made does not turn the
    // result false.
    return std::filesystem::is_directory(folders.settings, error);
}

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    // On Linux this link names the running executable itself, whatever the current folder or the
    // command line says.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::filesystem::current_path(error);
    return exe.parent_path();
}

}  // namespace varkel::platform
