// An X server of the test's own (Xvfb) for the tests that need real window
// system behaviour: mapping, painting, pointer and keyboard events. The
// server picks a free display itself and is stopped with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace varkel::testing {

class XServer {
public:
    // Starts Xvfb with one 24-bit screen; `error` says why when it fails
    // (Xvfb missing, or no display within the time-out).
    explicit XServer(int width = 1280, int height = 1024);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& error() const { return error_; }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// Starts one server for the whole test program and points DISPLAY and the
// Qt platform at it, before any application object exists. Null (with the
// reason in `why`) when no server could be started.
const XServer* UseOwnXServer(std::string& why);

}  // namespace varkel::testing
