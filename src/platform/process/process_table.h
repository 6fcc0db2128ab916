// Looks through /proc for the processes that run given executable files.
// Only processes whose executable this user may see are found (the user's
// own, as games are).
#pragma once

#include <sys/types.h>

#include <span>
#include <vector>

#include "platform/process/executable_file.h"

namespace varkel::platform {

struct RunningProcess {
    pid_t pid = 0;
    // Index into the files asked for.
    int file = 0;
};

// One pass over /proc: every process whose executable is one of `files`.
std::vector<RunningProcess> FindProcessesRunning(std::span<const FileIdentity> files);

// Whether process `pid` runs `file` now.
bool ProcessRuns(pid_t pid, const FileIdentity& file);

}  // namespace varkel::platform
