/*
 * Sends XTest events over one private connection and reads back the key events of watched windows
 * on the same one. Most senders end in a sync, while inject() only flushes and leaves the waiting
 * to the caller. The methods use the connection unchecked, so connected() must be true before any
 * of them is called.
 */
#include "support/x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace varkel::testing {

// Keeps the Display type out of the header and closes the display on every path, including the
// constructor's early return.
struct XInput::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

unsigned long KeysymOf(const std::string& name) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    return symbol == NoSymbol ? 0 : symbol;
}

XInput::XInput(const std::string& display) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    int eventBase, errorBase, major, minor;
    if (!connection->display || !XTestQueryExtension(connection->display, &eventBase, &errorBase, &major, &minor))
        return;
    // Held keys are reported as the program sees them: one press, no
    // release-and-press pairs.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(connection->display, True, &detectable);
    connection_ = std::move(connection);
}

// Defined here because unique_ptr needs the complete Connection type to delete it.
XInput::~XInput() = default;

void XInput::moveTo(int x, int y) {
    // The last argument is a delay, and CurrentTime is 0, so the server does not wait.
    XTestFakeMotionEvent(connection_->display, DefaultScreen(connection_->display), x, y, CurrentTime);
    sync();
}

void XInput::click(int x, int y, unsigned long pressDelayMs, unsigned long releaseDelayMs) {
    moveTo(x, y);
    XTestFakeButtonEvent(connection_->display, Button1, True, pressDelayMs);
    // Delays add up in the server: with 100 and 50, the press comes after about 100 ms and the
    // release after about 150, and the sync returns only then.
    XTestFakeButtonEvent(connection_->display, Button1, False, releaseDelayMs);
    sync();
}

void XInput::pressKey(unsigned long keysym) {
    // No modifier is held, so a keysym found on a key's shifted level still gives the bare key.
    const KeyCode code = keycodeOf(keysym);
    XTestFakeKeyEvent(connection_->display, code, True, CurrentTime);
    XTestFakeKeyEvent(connection_->display, code, False, CurrentTime);
    sync();
}

unsigned XInput::keycodeOf(unsigned long keysym) const { return XKeysymToKeycode(connection_->display, keysym); }

bool XInput::inject(const std::vector<InjectedKey>& keys) {
    // All keysyms are checked before the first event goes out, so a missing key cannot leave half
    // a sequence sent.
    for (const InjectedKey& key : keys)
        if (keycodeOf(key.keysym) == 0) return false;
    for (const InjectedKey& key : keys)
        XTestFakeKeyEvent(connection_->display, keycodeOf(key.keysym), key.press ? True : False, key.delayMs);
    XFlush(connection_->display);
    return true;
}

void XInput::sync() { XSync(connection_->display, False); }

void XInput::watch(unsigned long window) {
    XSelectInput(connection_->display, window, KeyPressMask | KeyReleaseMask);
    XSync(connection_->display, False);
}

std::vector<ObservedKey> XInput::observed() {
    Display* display = connection_->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == KeyRelease)
            seen_.push_back({event.xkey.keycode, event.type == KeyPress, static_cast<uint32_t>(event.xkey.time)});
    }
    // The list grows over the object's life: each call returns the full history, not just the new
    // events.
    return seen_;
}

}  // namespace varkel::testing
