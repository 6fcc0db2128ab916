/*
 * Checks a path in steps and returns at the first failure, with problem and kind set together.
 * Only a path that passes them all gets its resolved path and identity.
 */
#include "platform/process/executable_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace varkel::platform {

ExecutableFile InspectExecutable(const std::string& path) {
    ExecutableFile file;
    if (path.empty() || path.front() != '/') {
        file.problem = "not a full path";
        file.kind = ExecutableProblem::NotFullPath;
        return file;
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        // Kept before lstat() can overwrite errno. stat() follows links, so a link to nothing also
        // gives ENOENT; lstat() looks at the link itself.
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            file.problem = "a symbolic link to nothing";
        else
            file.problem = error == ENOENT ? "no such file" : std::strerror(error);
        // ENOTDIR, where a part of the path before the last is no folder, counts as missing too.
        file.kind = error == ENOENT || error == ENOTDIR ? ExecutableProblem::Missing : ExecutableProblem::Unreadable;
        return file;
    }
    if (S_ISDIR(target.st_mode)) {
        file.problem = "a folder";
        file.kind = ExecutableProblem::Folder;
        return file;
    }
    if (!S_ISREG(target.st_mode)) {
        file.problem = "not a plain file";
        file.kind = ExecutableProblem::NotPlainFile;
        return file;
    }
    if (::access(path.c_str(), X_OK) != 0) {
        file.problem = "not executable";
        file.kind = ExecutableProblem::NotRunnable;
        return file;
    }
    char resolved[PATH_MAX];
    // If realpath() fails, the path stays as given; the identity comes from stat() and doesn't
    // depend on it.
    file.resolvedPath = ::realpath(path.c_str(), resolved) ? resolved : path;
    file.identity = {target.st_dev, target.st_ino};
    return file;
}

}  // namespace varkel::platform
