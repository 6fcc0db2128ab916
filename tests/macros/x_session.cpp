/*
 * Runs a private Xvfb process and, over a separate Xlib connection, plays timed key events into it
 * and collects those reported for a watched window. The server's constructor blocks until a
 * display number or end of file arrives, so a non-empty display() can be passed straight to
 * Open(). Keys travel from inject() through the server into Xlib's queue, and observed() moves
 * them to seen_. watch() has to come before inject(), or the early keys go unreported.
 */
#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

extern char** environ;

namespace varkel::testing {

XvfbServer::XvfbServer() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    // Xvfb writes its display number to the descriptor once it takes clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 3 in the child is the one that "-displayfd 3" names below.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "Xvfb";
    char displayFd[] = "-displayfd";
    char three[] = "3";
    char screen[] = "-screen";
    char zero[] = "0";
    char size[] = "1024x768x24";
    char noListen[] = "-nolisten";
    char tcp[] = "tcp";
    char* argv[] = {program, displayFd, three, screen, zero, size, noListen, tcp, nullptr};
    const int spawned = posix_spawnp(&pid_, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (spawned != 0) {
        // The destructor takes a positive pid_ for a running child, so a failed spawn must not
        // leave another value there.
        pid_ = -1;
        ::close(ready[0]);
        return;
    }
    // The parent's write end is closed by now, so a server that exits early gives end of file
    // instead of a read that blocks for good; display_ then stays empty. A server that writes "99"
    // and a newline gives ":99".
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

struct XKeys::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

std::unique_ptr<XKeys> XKeys::Open(const std::string& display) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(display.c_str());
    if (!connection->display) return nullptr;
    int eventBase, errorBase, major, minor;
    // On this return the Connection destructor closes the display that was opened.
    if (!XTestQueryExtension(connection->display, &eventBase, &errorBase, &major, &minor)) return nullptr;
    // Held keys are reported as the program sees them: one press, no
    // release-and-press pairs.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(connection->display, True, &detectable);
    return std::unique_ptr<XKeys>(new XKeys(std::move(connection)));
}

XKeys::XKeys(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
XKeys::~XKeys() = default;

unsigned XKeys::keycodeOf(unsigned long keysym) const { return XKeysymToKeycode(connection_->display, keysym); }

void XKeys::watch(unsigned long window) {
    // Event masks belong to each client, so this selection leaves the window owner's own as it
    // was. The sync makes sure the server has the selection before any later key.
    XSelectInput(connection_->display, window, KeyPressMask | KeyReleaseMask);
    XSync(connection_->display, False);
}

void XKeys::inject(const std::vector<InjectedKey>& keys) {
    for (const InjectedKey& key : keys)
        XTestFakeKeyEvent(connection_->display, keycodeOf(key.keysym), key.press ? True : False, key.delayMs);
    // The delays add up: 0, 20, 50 and 300 put the last event about 370 ms after the first. A
    // flush returns without waiting for them, where a sync would sit them out.
    XFlush(connection_->display);
}

std::vector<ObservedKey> XKeys::observed() {
    Display* display = connection_->display;
    // XPending never blocks, so XNextEvent runs only when an event is there. seen_ keeps growing,
    // and each call returns the whole history.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == KeyRelease)
            seen_.push_back({event.xkey.keycode, event.type == KeyPress, static_cast<uint32_t>(event.xkey.time)});
    }
    return seen_;
}

}  // namespace varkel::testing
