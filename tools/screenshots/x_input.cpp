/*
 * Sends keys and clicks to the X server as XTest fake events. SendKeys and ClickAt open a
 * connection for the call, queue their events with delays, and wait in XSync before the handle
 * closes it.
 */
#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace varkel::screenshots {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

DisplayHandle OpenWithXTest() {
    // A null name makes Xlib use DISPLAY. If the extension is missing, reset closes the
    // connection, so callers need just one null test.
    DisplayHandle display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display && !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) display.reset();
    return display;
}

}  // namespace

std::vector<TimedKey> KeysOfLetters(const std::string& letters, unsigned long gapMs) {
    std::vector<TimedKey> keys;
    for (char letter : letters) {
        std::string name(1, letter);
        if (letter == '/') name = "slash";
        if (letter == '-') name = "minus";
        if (letter == '.') name = "period";
        if (letter == ' ') name = "space";
        keys.push_back({name, true, gapMs});
        keys.push_back({name, false, gapMs});
    }
    return keys;
}

bool SendKeys(const std::vector<TimedKey>& keys) {
    DisplayHandle display = OpenWithXTest();
    if (!display) return false;
    for (const TimedKey& key : keys) {
        const KeySym symbol = XStringToKeysym(key.keysym.c_str());
        // Only the key's code is sent, not its symbol, so a capital needs Shift_L pressed as an
        // entry of its own.
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display.get(), symbol);
        if (code == 0) return false;
        XTestFakeKeyEvent(display.get(), code, key.press ? True : False, key.delayMs);
    }
    // Returns once the server has sent every key, delays included.
    XSync(display.get(), False);
    return true;
}

bool ClickAt(int x, int y) {
    DisplayHandle display = OpenWithXTest();
    if (!display) return false;
    // Screen -1 means the one the pointer is on. The last argument is a delay and CurrentTime is
    // 0: move at once, press 30 ms later, release 60 ms after that.
    XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, True, 30);
    XTestFakeButtonEvent(display.get(), 1, False, 60);
    XSync(display.get(), False);
    return true;
}

}  // namespace varkel::screenshots
