// Real pointer and key events on an X display, made by the X server itself
// (XTest), so that they travel the same way as a user's: through the server,
// its grabs and focus, into the program, with the server's time stamps. Also
// watches a window's key events on a connection of its own. Kept apart from
// the Qt code: the X headers define names that clash with Qt's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varkel::testing {

struct InjectedKey {
    unsigned long keysym;
    bool press;
    unsigned long delayMs;  // the server waits this long before the event
};

struct ObservedKey {
    unsigned keycode;
    bool press;
    uint32_t time;  // the server's milliseconds
};

// The keysym of an X keysym name ("a", "Shift_L", "Return"); 0 when there is
// none of that name.
unsigned long KeysymOf(const std::string& name);

class XInput {
public:
    // Opens its own connection to `display` (DISPLAY when empty).
    explicit XInput(const std::string& display = {});
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // False when the display cannot be opened or has no XTest.
    bool connected() const { return connection_ != nullptr; }

    // The pointer and the left button; the server waits `pressDelayMs` and
    // `releaseDelayMs` before the press and the release. Each returns once
    // the server has carried it out.
    void moveTo(int x, int y);
    void click(int x, int y, unsigned long pressDelayMs = 0, unsigned long releaseDelayMs = 0);
    // Press and release of one key.
    void pressKey(unsigned long keysym);

    unsigned keycodeOf(unsigned long keysym) const;
    // Sends all keys at once and returns; the server spaces them by their
    // delays. False, with nothing sent, when a keysym has no key here.
    bool inject(const std::vector<InjectedKey>& keys);
    // Returns once the server has carried out everything sent so far,
    // delays included.
    void sync();

    // Key events of `window` are also reported to this connection.
    void watch(unsigned long window);
    // The key events seen on the watched window so far.
    std::vector<ObservedKey> observed();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::vector<ObservedKey> seen_;
};

}  // namespace varkel::testing
