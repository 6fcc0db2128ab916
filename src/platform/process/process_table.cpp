/*
 * Finds processes by the file they execute, told apart by device and inode rather than by path, so
 * another name for the same file still matches. A scan takes the numeric entries of /proc and
 * compares each identity with the list asked for; the check of a single process makes the same
 * comparison without a scan.
 */
#include "platform/process/process_table.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace varkel::platform {

namespace {

// The file /proc/PID/exe resolves to; false for a process that ended, a
// kernel thread or a process of another user.
bool ExecutableOf(pid_t pid, FileIdentity& identity) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%d/exe", static_cast<int>(pid));
    struct stat file {};
    // stat() follows the link, so the identity is that of the executable, not of the entry in
    // /proc.
    if (::stat(path, &file) != 0) return false;
    identity = {file.st_dev, file.st_ino};
    return true;
}

// 0 stands for a name that is no process: "self" fails on its first character, "12ab" on what
// follows the number.
pid_t PidOfName(const char* name) {
    if (*name < '1' || *name > '9') return 0;
    char* end = nullptr;
    const long pid = std::strtol(name, &end, 10);
    return *end == '\0' ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

std::vector<RunningProcess> FindProcessesRunning(std::span<const FileIdentity> files) {
    std::vector<RunningProcess> found;
    if (files.empty()) return found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = PidOfName(entry->d_name);
        FileIdentity identity;
        if (pid == 0 || !ExecutableOf(pid, identity)) continue;
        // The loop goes on after a match: a file listed twice gives an entry for each index.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i] == identity) found.push_back({pid, static_cast<int>(i)});
    }
    ::closedir(proc);
    return found;
}

bool ProcessRuns(pid_t pid, const FileIdentity& file) {
    FileIdentity identity;
    return ExecutableOf(pid, identity) && identity == file;
}

}  // namespace varkel::platform
