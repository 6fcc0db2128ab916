// Whether the desktop gives windows a minimised state. sway has none (for
// its Wayland and its XWayland clients): a window asked to minimise stays
// where it is, and nothing tells the program so. A bare X server (no window
// manager) has none either.
#pragma once

#include <string_view>

namespace varkel::platform {

struct DesktopFacts {
    std::string_view platform;        // Qt's platform name: "xcb", "wayland", ...
    std::string_view currentDesktop;  // $XDG_CURRENT_DESKTOP, colon-separated names
    bool swaySocket = false;          // $SWAYSOCK is set
    bool windowManager = true;        // on X11: a window manager runs
};

bool OffersMinimise(const DesktopFacts& facts);

// The same for the desktop the program runs on.
bool DesktopOffersMinimise();

}  // namespace varkel::platform
