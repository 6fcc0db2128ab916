// A headless sway of the test's own, for tests of programs as native
// Wayland clients, and a virtual pointer to move and click in it.
//
//   SwaySession sway;
//   if (!sway.running()) GTEST_SKIP() << sway.error();
//   SessionProgram app = sway.start({program, "-arg"});
//   VirtualPointer pointer(sway);
//   pointer.click(100, 200);
//   sway.screenshot(file);
//
// sway refuses to run as root: a test run by root hands the compositor and
// the programs it starts in the session to an unprivileged user (nobody),
// through setpriv. The session has a runtime folder and a home of its own,
// one output of the given size, no Xwayland and no input device until a
// client makes one. It ends with the object, or with the test program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace varkel::testing {

// A program started in the session; stopped (SIGTERM, then waited for) with
// the object unless it ended before.
class SessionProgram {
public:
    SessionProgram() = default;
    explicit SessionProgram(pid_t pid);
    ~SessionProgram();
    SessionProgram(SessionProgram&& other) noexcept;
    SessionProgram& operator=(SessionProgram&& other) noexcept;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // Waits up to `timeoutMs` for the program to end; its exit status
    // (as waitpid gives it) when it did.
    std::optional<int> waitExit(int timeoutMs);
    // SIGTERM and wait; the exit status, or nothing when never started.
    std::optional<int> stop();

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
};

class SwaySession {
public:
    explicit SwaySession(int width = 1280, int height = 720);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool running() const { return compositor_.started() && !socket_.empty(); }
    // Why the session did not start (sway missing, refused, no socket in time).
    const std::string& error() const { return error_; }

    int width() const { return width_; }
    int height() const { return height_; }
    // The session user's own folders, made for this session.
    const std::string& runtimeFolder() const { return runtime_; }
    const std::string& homeFolder() const { return home_; }
    // The compositor's socket as an absolute path (a valid WAYLAND_DISPLAY)
    // and its IPC socket (SWAYSOCK).
    const std::string& socketPath() const { return socket_; }
    const std::string& ipcSocket() const { return ipcSocket_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

    // What a program of the session sees: PATH, HOME, XDG_RUNTIME_DIR,
    // WAYLAND_DISPLAY, SWAYSOCK and QT_QPA_PLATFORM=wayland; no DISPLAY and
    // no session bus.
    std::vector<std::string> environment() const;
    // Makes `path` and everything under it the session user's, so that a
    // program of the session may write there.
    void handOver(const std::string& path) const;

    // Starts `argv` in the session as the session's user, with its
    // environment plus `extraEnvironment` ("NAME=value", replacing), from
    // `workingFolder` (the home when empty), output to `logFile` (or none).
    SessionProgram start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {},
                         const std::string& logFile = {}, const std::string& workingFolder = {}) const;
    // Runs a tool of the test (grim, swaymsg...) to its end with the
    // session's display; its standard output when it exits with 0.
    std::optional<std::string> run(const std::vector<std::string>& argv, int timeoutMs = 10000) const;
    // swaymsg -t TYPE [COMMAND...]: the compositor's JSON answer.
    std::optional<std::string> swaymsg(const std::string& type, const std::string& command = {}) const;
    // A PNG of the output, or of the rectangle (x, y, w, h) in it, by grim.
    bool screenshot(const std::string& pngFile) const;
    bool screenshot(const std::string& pngFile, int x, int y, int w, int h) const;

private:
    int width_;
    int height_;
    uid_t uid_;
    gid_t gid_;
    std::string base_;
    std::string runtime_;
    std::string home_;
    std::string socket_;
    std::string ipcSocket_;
    std::string error_;
    SessionProgram compositor_;
};

// A pointer device of the test in the session's seat, through the
// compositor's virtual pointer interface. Positions are output pixels.
// Each call returns once the compositor has taken the event.
class VirtualPointer {
public:
    explicit VirtualPointer(const SwaySession& session);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    bool ready() const { return pointer_ != nullptr; }
    const std::string& error() const { return error_; }

    void moveTo(int x, int y);
    // Linux button codes (BTN_LEFT = 0x110, BTN_RIGHT = 0x111).
    void press(unsigned button = kLeftButton);
    void release(unsigned button = kLeftButton);
    // Moves there, then presses and releases.
    void click(int x, int y, unsigned button = kLeftButton);

    static constexpr unsigned kLeftButton = 0x110;
    static constexpr unsigned kRightButton = 0x111;

private:
    void send();
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void onGlobalRemove(void*, wl_registry*, uint32_t) {}

    int width_;
    int height_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    std::string error_;
};

}  // namespace varkel::testing
