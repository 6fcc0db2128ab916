/*
 * Runs a headless sway compositor in a temporary folder, starts programs inside it and moves a
 * virtual pointer over its output. The session writes a config, forks sway and learns the socket
 * names through a fifo; programs, swaymsg and grim then get those sockets in their environment or
 * arguments. Child processes are held by a move-only handle that stops and reaps them. The pointer
 * is a Wayland client within the test process itself and needs a running session. When the test
 * runs as root, sway and the programs started in it run under an unprivileged id.
 */
#include "support/sway_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace varkel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// sway will not run as root; nobody may run it.
constexpr uid_t kUnprivilegedId = 65534;
constexpr int kStartTimeoutMs = 10000;

// A pidfd turns readable when its process ends, which lets waitExit() wait with a timeout. The
// result is -1 when the kernel refuses.
int OpenPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Never negative, because poll() takes a negative timeout as "wait for ever".
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are used.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Replaces or adds each "NAME=value" of `extra`.
std::vector<std::string> Merged(std::vector<std::string> environment, const std::vector<std::string>& extra) {
    for (const std::string& entry : extra) {
        // The '=' is kept in the prefix, so that replacing "HOME=" leaves "HOMEPAGE=" alone. Each
        // entry therefore needs an '='.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
        environment.push_back(entry);
    }
    return environment;
}

struct Spawn {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string workingFolder;
    std::string logFile;  // empty: /dev/null
    int outputFd = -1;    // when set, standard output goes there
};

// Forks and execs; the child goes with the test program however that ends.
pid_t StartProcess(Spawn spawn) {
    // Both arrays are built before the fork, so the child does not have to allocate memory for
    // them.
    std::vector<char*> argv = CStrings(spawn.argv);
    std::vector<char*> envp = CStrings(spawn.environment);
    const pid_t pid = ::fork();
    // The parent leaves here with the child's pid, or with -1 when the fork failed.
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    // Opened before the change of folder and before any change of user, so a relative path counts
    // from the test's own folder and the session's user needs no right to write there.
    const int log = spawn.logFile.empty() ? null : ::open(spawn.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(null, 0);
    ::dup2(spawn.outputFd >= 0 ? spawn.outputFd : log, 1);
    ::dup2(log, 2);
    // After the fork, failure can only be told through the exit status: 126 when the folder cannot
    // be entered, 127 when the program cannot be executed.
    if (!spawn.workingFolder.empty() && ::chdir(spawn.workingFolder.c_str()) != 0) ::_exit(126);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// --- SessionProgram ----------------------------------------------------------

SessionProgram::SessionProgram(pid_t pid) : pid_(pid), pidfd_(pid > 0 ? OpenPidFd(pid) : -1) {}

SessionProgram::~SessionProgram() { stop(); }

// The source is left with -1 in both fields, so its destructor neither signals the process nor
// closes the descriptor.
SessionProgram::SessionProgram(SessionProgram&& other) noexcept : pid_(other.pid_), pidfd_(other.pidfd_) {
    other.pid_ = -1;
    other.pidfd_ = -1;
}

SessionProgram& SessionProgram::operator=(SessionProgram&& other) noexcept {
    if (this != &other) {
        // The process held so far is ended first; this can block for the whole grace period of
        // stop().
        stop();
        pid_ = other.pid_;
        pidfd_ = other.pidfd_;
        other.pid_ = -1;
        other.pidfd_ = -1;
    }
    return *this;
}

// Returns the raw wait status, to be read with WIFEXITED and its kin, or nothing when the process
// has not ended in time. Success reaps the process and clears the handle, so a second call returns
// nothing. Without a pidfd it looks once and does not wait.
std::optional<int> SessionProgram::waitExit(int timeoutMs) {
    if (pid_ <= 0) return std::nullopt;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
    }
    int status = 0;
    // A readable pidfd means that the process has already ended, so waitpid() without WNOHANG does
    // not block here.
    if (::waitpid(pid_, &status, pidfd_ >= 0 ? 0 : WNOHANG) != pid_) return std::nullopt;
    if (pidfd_ >= 0) ::close(pidfd_);
    pid_ = -1;
    pidfd_ = -1;
    return status;
}

// Asks with SIGTERM, gives the process up to five seconds, then kills it. The raw wait status
// tells which of the two ended it.
std::optional<int> SessionProgram::stop() {
    if (pid_ <= 0) return std::nullopt;
    ::kill(pid_, SIGTERM);
    if (auto status = waitExit(5000)) return status;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught, so this wait needs no timeout; it is repeated only when a signal
    // interrupts it.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    pid_ = -1;
    pidfd_ = -1;
    return status;
}

// --- SwaySession ---------------------------------------------------------------

SwaySession::SwaySession(int width, int height)
    : width_(width),
      height_(height),
      uid_(::geteuid() == 0 ? kUnprivilegedId : ::geteuid()),
      gid_(::geteuid() == 0 ? kUnprivilegedId : ::getegid()) {
    std::string pattern = (fs::temp_directory_path() / "varkel-sway-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so `pattern` holds the real path afterwards. On failure
    // base_ stays empty and the destructor removes nothing.
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot create a temporary folder";
        return;
    }
    base_ = pattern;
    // The session's user walks into the folder; only its own parts are its.
    ::chmod(base_.c_str(), 0755);
    runtime_ = base_ + "/runtime";
    home_ = base_ + "/home";
    fs::create_directory(runtime_);
    fs::create_directory(home_);
    ::chmod(runtime_.c_str(), 0700);
    const std::string ready = runtime_ + "/ready";
    const std::string config = home_ + "/sway.config";
    const std::string log = base_ + "/sway.log";
    if (::mkfifo(ready.c_str(), 0600) != 0) {
        error_ = "cannot create a fifo";
        return;
    }
    {
        // The enclosing block closes the file, so the config is complete before sway reads it.
        std::ofstream out(config);
        out << "output HEADLESS-1 mode " << width << 'x' << height << " position 0 0\n"
            << "xwayland disable\n"
            << "focus_follows_mouse no\n"
            // Once the compositor takes clients, its sockets are told here.
            << "exec printenv WAYLAND_DISPLAY SWAYSOCK > " << ready << "\n";
    }
    // Done after the fifo is made, so that it changes hands with the folder; with mode 0600 the
    // session's user could not open it otherwise.
    handOver(base_ + "/runtime");
    handOver(home_);

    // Opened for writing too, so that the read end never sees a hang-up
    // before the compositor writes.
    const int readyFd = ::open(ready.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    std::vector<std::string> argv = {"sway", "-c", config};
    if (::geteuid() == 0) {
        // A change of user clears the parent-death signal set in StartProcess(), so setpriv is
        // told to set it again.
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                                   "--clear-groups", "--pdeathsig=TERM", "--"});
    }
    // Built afresh with only PATH taken over, so the display variables of a surrounding desktop do
    // not reach sway. The headless backend and the pixman renderer need neither a screen nor a
    // GPU.
    std::vector<std::string> environment = {
        "PATH=" + std::string(::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin"),
        "HOME=" + home_,
        "XDG_RUNTIME_DIR=" + runtime_,
        "WLR_BACKENDS=headless",
        "WLR_RENDERER=pixman",
        "WLR_LIBINPUT_NO_DEVICES=1",
    };
    compositor_ = SessionProgram(StartProcess({argv, environment, home_, log}));

    std::string answer;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // printenv writes one line for each variable, so two newlines mean that both names have
    // arrived in full.
    while (readyFd >= 0 && std::count(answer.begin(), answer.end(), '\n') < 2) {
        pollfd p{readyFd, POLLIN, 0};
        // Waits in slices of at most 100 ms, so that the check for an early exit below gets its
        // turn.
        if (::poll(&p, 1, std::min(MillisecondsLeft(deadline), 100)) < 0 && errno != EINTR) break;
        char buffer[512];
        const ssize_t n = ::read(readyFd, buffer, sizeof buffer);
        if (n > 0) answer.append(buffer, static_cast<size_t>(n));
        // An early end of the compositor is not waited out.
        if (MillisecondsLeft(deadline) == 0 || compositor_.waitExit(0)) break;
    }
    if (readyFd >= 0) ::close(readyFd);
    std::istringstream lines(answer);
    std::string display;
    std::getline(lines, display);
    std::getline(lines, ipcSocket_);
    if (display.empty() || ipcSocket_.empty() || !compositor_.started()) {
        const std::string tail = ReadAll(log);
        // Only the end of the log is kept: of 1000 characters, those from 400 on.
        error_ = "sway did not start: " + (tail.size() > 600 ? tail.substr(tail.size() - 600) : tail);
        if (compositor_.started()) compositor_.stop();
        return;
    }
    // WAYLAND_DISPLAY may be a bare name such as "wayland-1", which is relative to the runtime
    // folder. The full path also works for VirtualPointer, whose process has a different
    // XDG_RUNTIME_DIR.
    socket_ = display.front() == '/' ? display : runtime_ + "/" + display;
}

SwaySession::~SwaySession() {
    // Stopped before the folder goes, since its sockets and log are in there.
    compositor_.stop();
    if (!base_.empty()) {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
}

std::vector<std::string> SwaySession::environment() const {
    return {
        "PATH=" + std::string(::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin"),
        "HOME=" + home_,
        "XDG_RUNTIME_DIR=" + runtime_,
        "WAYLAND_DISPLAY=" + socket_,
        "SWAYSOCK=" + ipcSocket_,
        "QT_QPA_PLATFORM=wayland",
        "LANG=C.UTF-8",
    };
}

// Does nothing unless the test runs as root. lchown() changes a symbolic link itself and not its
// target, so linked files outside keep their owner.
void SwaySession::handOver(const std::string& path) const {
    if (::geteuid() != 0) return;
    ::lchown(path.c_str(), uid_, gid_);
    std::error_code error;
    if (!fs::is_directory(path, error)) return;
    for (const auto& entry : fs::recursive_directory_iterator(path, error))
        ::lchown(entry.path().c_str(), uid_, gid_);
}

SessionProgram SwaySession::start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                                  const std::string& logFile, const std::string& workingFolder) const {
    if (!running() || argv.empty()) return {};
    std::vector<std::string> command = argv;
    if (::geteuid() == 0) {
        command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(uid_),
                                         "--regid=" + std::to_string(gid_), "--clear-groups", "--pdeathsig=TERM", "--"});
    }
    // Without a working folder given, the program starts in the session's home.
    return SessionProgram(StartProcess({command, Merged(environment(), extraEnvironment),
                                        workingFolder.empty() ? home_ : workingFolder, logFile}));
}

// Runs a tool as the test's own user and returns its standard output, or nothing unless it exits
// with 0. Error output is dropped. One deadline covers both the reading and the wait for the exit.
std::optional<std::string> SwaySession::run(const std::vector<std::string>& argv, int timeoutMs) const {
    if (!running() || argv.empty()) return std::nullopt;
    int output[2];
    // Close-on-exec keeps both ends out of other programs; the copy that dup2() makes in the child
    // lacks the flag and survives as standard output.
    if (::pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
    // The parent's write end is closed right after this, or read() would never report the end of
    // the output.
    SessionProgram tool(StartProcess({argv, environment(), {}, {}, output[1]}));
    ::close(output[1]);
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        pollfd p{output[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(output[0]);
    // After a timeout this finds the tool still running and returns nothing; the destructor of
    // `tool` then stops it.
    const auto status = tool.waitExit(MillisecondsLeft(deadline));
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    return text;
}

std::optional<std::string> SwaySession::swaymsg(const std::string& type, const std::string& command) const {
    std::vector<std::string> argv = {"swaymsg", "-s", ipcSocket_, "-r", "-t", type};
    if (!command.empty()) argv.push_back(command);
    return run(argv);
}

bool SwaySession::screenshot(const std::string& pngFile) const { return run({"grim", pngFile}).has_value(); }

// grim takes the region as "x,y wxh": 10, 20, 300, 200 becomes "10,20 300x200".
bool SwaySession::screenshot(const std::string& pngFile, int x, int y, int w, int h) const {
    const std::string region =
        std::to_string(x) + ',' + std::to_string(y) + ' ' + std::to_string(w) + 'x' + std::to_string(h);
    return run({"grim", "-g", region, pngFile}).has_value();
}

// --- VirtualPointer -------------------------------------------------------------

namespace {

uint32_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

VirtualPointer::VirtualPointer(const SwaySession& session) : width_(session.width()), height_(session.height()) {
    if (!session.running()) {
        error_ = "no session";
        return;
    }
    display_ = wl_display_connect(session.socketPath().c_str());
    if (!display_) {
        error_ = "cannot connect to " + session.socketPath();
        return;
    }
    // Static because libwayland keeps the pointer to the listener and does not copy it.
    static const wl_registry_listener listener = {&VirtualPointer::onGlobal, &VirtualPointer::onGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The compositor's globals are announced during this round trip, so onGlobal() has filled
    // seat_ and manager_ when it returns.
    wl_display_roundtrip(display_);
    if (!manager_) {
        error_ = "the compositor offers no zwlr_virtual_pointer_manager_v1";
        return;
    }
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
    wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer() {
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
    if (manager_) zwlr_virtual_pointer_manager_v1_destroy(manager_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) {
        // Lets the compositor handle the destroy requests above before the connection closes.
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
}

void VirtualPointer::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* self = static_cast<VirtualPointer*>(data);
    const std::string_view which(interface);
    // Only the first seat is bound; later ones are passed over.
    if (which == wl_seat_interface.name && !self->seat_)
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (which == zwlr_virtual_pointer_manager_v1_interface.name)
        self->manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

// The frame event closes a group of pointer events, and callers must have checked pointer_.
void VirtualPointer::send() {
    zwlr_virtual_pointer_v1_frame(pointer_);
    // The round trip returns once the compositor has handled the event.
    wl_display_roundtrip(display_);
}

void VirtualPointer::moveTo(int x, int y) {
    if (!pointer_) return;
    // The position is given relative to the session's size: in an 800 x 600 session, 400, 300 is
    // the centre.
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                            static_cast<uint32_t>(width_), static_cast<uint32_t>(height_));
    send();
}

void VirtualPointer::press(unsigned button) {
    if (!pointer_) return;
    zwlr_virtual_pointer_v1_button(pointer_, NowMs(), button, WL_POINTER_BUTTON_STATE_PRESSED);
    send();
}

void VirtualPointer::release(unsigned button) {
    if (!pointer_) return;
    zwlr_virtual_pointer_v1_button(pointer_, NowMs(), button, WL_POINTER_BUTTON_STATE_RELEASED);
    send();
}

// Each step makes its own round trip, so the pointer has arrived before the button goes down.
void VirtualPointer::click(int x, int y, unsigned button) {
    moveTo(x, y);
    press(button);
    release(button);
}

}  // namespace varkel::testing
