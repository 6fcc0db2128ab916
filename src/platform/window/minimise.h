// Whether the desktop gives windows a minimised state. sway has none (for
// its Wayland and its XWayland clients): a window asked to minimise stays
// where it is, and nothing tells the program so. A bare X server (no window
// manager) has none either.
#pragma once

#include <string_view>

#include "platform/window/display_session.h"

namespace varkel::platform {

// What start-up knows about the desktop: it reads them once, with the
// display session.
struct DesktopFacts {
    DisplaySession session = DisplaySession::Other;
    std::string_view currentDesktop;  // $XDG_CURRENT_DESKTOP, colon-separated names
    bool swaySocket = false;          // $SWAYSOCK is set
    bool windowManager = true;        // on X11: a window manager runs
};

bool OffersMinimise(const DesktopFacts& facts);

}  // namespace varkel::platform
