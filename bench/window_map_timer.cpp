// window-map-timer: starts a program on the X display of $DISPLAY and
// reports how long it took from exec until its first top-level window of at
// least a given size was mapped, then, after a settling time, the program's
// memory from /proc/PID/smaps_rollup. Ends the program afterwards.
//
//   window-map-timer [--min-size N] [--settle-ms MS] [--tray] -- PROGRAM [ARGS...]
//
// With --tray it first waits for an XEmbed tray to take the display's tray
// selection, so that the program starts with a tray to show its icon in.
//
// Prints one line: map_ms=... pss_kib=... anon_kib=... (anon_kib is the
// private anonymous memory: heap, decoded pictures, buffers). Meant for an
// X server without a window manager, where a map request maps at once.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "timed_program.h"

namespace {

using varkel::bench::EndChild;
using varkel::bench::NowMs;

// A field of smaps_rollup in KiB ("Pss:", "Anonymous:"), or -1.
long RollupField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return -1;
}

int Usage() {
    std::fprintf(stderr, "usage: window-map-timer [--min-size N] [--settle-ms MS] [--tray] -- PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int minSize = 200;
    int settleMs = 3000;
    int timeoutMs = 20000;
    bool tray = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--tray") {
            tray = true;
            continue;
        }
        if (first + 1 >= argc) return Usage();
        if (arg == "--min-size") minSize = std::atoi(argv[++first]);
        else if (arg == "--settle-ms") settleMs = std::atoi(argv[++first]);
        else if (arg == "--timeout-ms") timeoutMs = std::atoi(argv[++first]);
        else return Usage();
    }
    if (first >= argc) return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window-map-timer: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    if (tray) {
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
        const Atom atom = XInternAtom(display, selection.c_str(), False);
        const double asked = NowMs();
        while (XGetSelectionOwner(display, atom) == None) {
            if (NowMs() - asked > timeoutMs) {
                std::fprintf(stderr, "window-map-timer: no tray took %s\n", selection.c_str());
                return 1;
            }
            usleep(5000);
        }
    }
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror("exec");
        _exit(127);
    }

    double mappedAt = -1;
    const int fd = ConnectionNumber(display);
    while (mappedAt < 0 && NowMs() - start < timeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect) continue;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, event.xmap.window, &attributes)) continue;
            if (attributes.width >= minSize && attributes.height >= minSize) {
                mappedAt = NowMs();
                break;
            }
        }
        if (mappedAt >= 0) break;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "window-map-timer: the program ended before it showed a window\n");
            return 1;
        }
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 2000};
        select(fd + 1, &read, nullptr, nullptr, &wait);
    }
    if (mappedAt < 0) {
        std::fprintf(stderr, "window-map-timer: no window within %d ms\n", timeoutMs);
        EndChild(pid);
        return 1;
    }
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long pss = RollupField(pid, "Pss:");
    const long anon = RollupField(pid, "Anonymous:");
    EndChild(pid);
    XCloseDisplay(display);
    std::printf("map_ms=%.1f pss_kib=%ld anon_kib=%ld\n", mappedAt - start, pss, anon);
    return 0;
}
