// Real pointer and key events on the X display the test program draws on,
// made by the X server itself (XTest), so they travel the same way as a
// user's: through the server, its grabs and focus, into the program.
#pragma once

#include <QPoint>

struct _XDisplay;

namespace varkel::testing {

class XInput {
public:
    XInput();  // opens its own connection to DISPLAY
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool connected() const { return display_ != nullptr; }
    void moveTo(QPoint global);
    // Moves there, then presses and releases the left button.
    void click(QPoint global);
    void pressEscape();

private:
    void flush();
    ::_XDisplay* display_ = nullptr;
};

}  // namespace varkel::testing
