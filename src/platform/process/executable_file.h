// Which file a program path names, as the kernel tells files apart: the
// device and inode it resolves to, following symbolic links. A process runs
// that file when its /proc/PID/exe resolves to the same pair, whatever path
// started it.
#pragma once

#include <sys/types.h>

#include <string>

namespace varkel::platform {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Why a path is not a program that can be watched, in words a hint can
// tell apart.
enum class ExecutableProblem {
    None,
    NotFullPath,
    Missing,       // no such file, or a symbolic link to nothing
    Folder,
    NotPlainFile,  // a device, a socket, a pipe
    NotRunnable,   // a plain file without the execute permission
    Unreadable,    // any other failure of the file system
};

// What a program path turned out to be.
struct ExecutableFile {
    ExecutableProblem kind = ExecutableProblem::None;
    // Empty when the path names an executable plain file; otherwise why not
    // ("no such file", "a folder", ...), for the trace.
    std::string problem;
    // The file itself, symbolic links resolved.
    std::string resolvedPath;
    FileIdentity identity;

    bool usable() const { return problem.empty(); }
};

// Checks `path` (a full path, in the file system's encoding).
ExecutableFile InspectExecutable(const std::string& path);

}  // namespace varkel::platform
