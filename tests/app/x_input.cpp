/*
 * Sends pointer and key input through a private X connection, each public action ending in a
 * flush. The actions use the display unchecked, so connected() must be true first.
 */
#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace varkel::testing {

XInput::XInput() : display_(XOpenDisplay(nullptr)) {
    int event, error, major, minor;
    // A server without XTest counts as not connected; the null also keeps the destructor from
    // closing the display twice.
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XInput::~XInput() {
    if (display_) XCloseDisplay(display_);
}

// Waits until the server has processed the requests; False keeps events already queued.
void XInput::flush() { XSync(display_, False); }

void XInput::moveTo(QPoint global) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), global.x(), global.y(), CurrentTime);
    flush();
}

void XInput::click(QPoint global) {
    moveTo(global);
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    flush();
}

void XInput::pressEscape() {
    const KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
    XTestFakeKeyEvent(display_, escape, True, CurrentTime);
    XTestFakeKeyEvent(display_, escape, False, CurrentTime);
    flush();
}

}  // namespace varkel::testing
