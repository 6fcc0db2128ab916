#include "support/accessibility_bus.h"

#include "support/temp_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

namespace varkel::testing {
namespace {

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

// Starts `argv` with its standard output on `out` (or /dev/null); the
// process goes with the test program, however that ends.
pid_t Start(const std::vector<std::string>& argv, int out) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out >= 0 ? out : null, 1);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// The first line `fd` gives within 10 s.
std::string FirstLine(int fd) {
    std::string line;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    return line;
}

// The accessibility bus's address once `probe` finds the registry there;
// empty before.
std::string RegistryBus(const std::string& probe) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    const pid_t pid = Start({probe, "0", "address"}, out[1]);
    ::close(out[1]);
    const std::string address = pid > 0 ? FirstLine(out[0]) : std::string();
    ::close(out[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? address : std::string();
}

std::string a11yAddress;

std::string StartBus(const std::string& probe) {
    if (!std::filesystem::exists(kLauncher)) return "at-spi2-core is not installed";
    static TempFolder folder;  // the session bus's socket; kept for the whole program
    int address[2];
    if (::pipe2(address, O_CLOEXEC) != 0) return "pipe failed";
    const pid_t daemon = Start({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                                "--address=unix:dir=" + folder.path().string()},
                               address[1]);
    ::close(address[1]);
    const std::string bus = daemon > 0 ? FirstLine(address[0]) : std::string();
    ::close(address[0]);
    if (bus.empty()) return "the session bus does not start (is dbus-daemon installed?)";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    // The launcher puts the accessibility bus's socket in the runtime
    // folder: one of the test program's own, so that test programs running
    // side by side each have theirs.
    static TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The launcher keeps "a screen reader listens" in the desktop's
    // settings: in memory here, so that neither the user's settings nor
    // another test program's launcher change it. Qt is told to listen
    // whatever the setting says.
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    // The launcher starts the accessibility bus, says where it is and that
    // a screen reader listens; the bus starts the registry when first asked.
    if (Start({kLauncher, "--launch-immediately", "--a11y=1"}, -1) <= 0) return "the AT-SPI launcher does not start";
    // A program that starts before the registry is there is never listed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((a11yAddress = RegistryBus(probe)).empty()) {
        if (std::chrono::steady_clock::now() > deadline) return "the AT-SPI registry does not come up";
        ::usleep(20000);  // a process's start-up, polled: nothing to wait on
    }
    return {};
}

}  // namespace

bool UseOwnAccessibilityBus(const std::string& probe, std::string& why) {
    static const std::string error = StartBus(probe);
    why = error;
    return error.empty();
}

const std::string& AccessibilityBusAddress() { return a11yAddress; }

}  // namespace varkel::testing
