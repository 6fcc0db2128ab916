// An X server of the test's own (Xvfb) and a connection to it that injects
// keys through the XTest extension and watches a window's key events with
// the server's own time stamps. Kept apart from the Qt code: the X headers
// define names that clash with Qt's.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varkel::testing {

// Xvfb on a display number it picks itself; stopped when the object goes.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Empty when no server could be started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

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

class XKeys {
public:
    // Null when the display cannot be opened or has no XTest.
    static std::unique_ptr<XKeys> Open(const std::string& display);
    ~XKeys();

    unsigned keycodeOf(unsigned long keysym) const;
    // Key events of `window` are also reported to this connection.
    void watch(unsigned long window);
    // Sends all keys at once; the server spaces them by their delays.
    void inject(const std::vector<InjectedKey>& keys);
    // The key events seen on the watched window so far.
    std::vector<ObservedKey> observed();

private:
    struct Connection;
    explicit XKeys(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
    std::vector<ObservedKey> seen_;
};

}  // namespace varkel::testing
