// For the start-up timers: a monotonic clock in milliseconds, and the end
// of the program they started and timed.
#pragma once

#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace varkel::bench {

inline double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// SIGTERM, then up to 3 s for the program to end before SIGKILL; reaped
// either way.
inline void EndChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace varkel::bench
