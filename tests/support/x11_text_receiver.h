// A small X client that holds the keyboard focus in a window of its own and
// records, on a thread of its own, the characters its key presses stand for
// under the keyboard mapping of the moment.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/xtest_typist.h"

namespace varkel::testing {

// The constructor prepares the window on the caller's thread and starts run() last; from then on
// only that thread uses the connection, until the destructor has joined it. The two threads share
// just the atomic stop flag and the received text, which the mutex guards.
class X11TextReceiver {
public:
    explicit X11TextReceiver(const std::string& display) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        const int screen = DefaultScreen(display_);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 10, 10, 200, 100, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
        XMapWindow(display_, window_);
        // The server refuses focus for a window that is not viewable, so this reads events until
        // the window is mapped. The comma expression fetches an event first, then tests it.
        for (XEvent event; XWindowEvent(display_, window_, StructureNotifyMask, &event), event.type != MapNotify;) {
        }
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        // Makes sure the server has handled the focus request before the constructor returns;
        // False keeps events already queued for run().
        XSync(display_, False);
        thread_ = std::thread([this] { run(); });
    }
    ~X11TextReceiver() {
        // The thread must have ended before the display it reads from is closed. If the display
        // never opened, there is no thread to join.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
    }

    bool ready() const { return display_ != nullptr; }
    std::u32string received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

private:
    void run() {
        pollfd wait{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            // Xlib may already hold events it has read from the socket, which poll would not see,
            // so its queue is checked first. The 20 ms limit bounds how long a stop request goes
            // unnoticed.
            if (XPending(display_) == 0) {
                poll(&wait, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MappingNotify) {
                // Xlib caches the mapping; without this refresh, later presses would be looked up
                // in the old one.
                XRefreshKeyboardMapping(&event.xmapping);
            } else if (event.type == KeyPress) {
                KeySym keysym = NoSymbol;
                char buffer[8];
                XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
                // Only the keysym counts here, not the text in `buffer`; a press that yields no
                // character is dropped.
                if (const char32_t c = platform::CharacterOfKeysym(keysym)) {
                    std::lock_guard lock(mutex_);
                    received_.push_back(c);
                }
            }
        }
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::u32string received_;
};

// The whole keyboard mapping of `display`, for comparing before and after.
inline std::vector<KeySym> KeyboardMapping(const std::string& display) {
    std::vector<KeySym> mapping;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return mapping;
    int minKc = 0;
    int maxKc = 0;
    XDisplayKeycodes(d, &minKc, &maxKc);
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(minKc), maxKc - minKc + 1, &per);
    if (syms) {
        // The array holds `per` keysyms for each keycode in turn: keycodes 8 to 255 with 7 each
        // give 248 * 7 = 1736 entries.
        mapping.assign(syms, syms + (maxKc - minKc + 1) * per);
        XFree(syms);
    }
    XCloseDisplay(d);
    return mapping;
}

}  // namespace varkel::testing
