// Whether a window manager runs on the display. Without one (a bare X
// server, a kiosk) no window is ever made the active one, so "in front"
// has to mean "shown".
#pragma once

namespace varkel::platform {

// True on X11 when a window manager announces itself on the root window,
// and everywhere else (the platform manages the windows there).
bool WindowManagerRunning();

}  // namespace varkel::platform
