// The kind of display session the program's windows are on. The program
// decides it once, at start-up, from the Qt platform its application object
// chose, and hands it to what differs between the kinds: typing into other
// programs, the key repeat, who places the windows.
#pragma once

#include <string_view>

namespace varkel::platform {

enum class DisplaySession {
    X11,      // Qt's "xcb" (also XWayland)
    Wayland,  // "wayland", "wayland-egl"
    Other,    // offscreen, minimal, vnc...: no windowing system to ask
};

inline DisplaySession DisplaySessionOf(std::string_view qtPlatformName) {
    if (qtPlatformName == "xcb") return DisplaySession::X11;
    if (qtPlatformName.starts_with("wayland")) return DisplaySession::Wayland;
    return DisplaySession::Other;
}

// The session of the running application object (after it exists).
DisplaySession ApplicationDisplaySession();

}  // namespace varkel::platform
