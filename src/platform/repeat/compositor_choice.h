// Which compositor's key repeat a Wayland session has, from the session's
// environment.
#pragma once

#include <memory>

#include "platform/repeat/key_repeat.h"

namespace varkel::platform {

// sway when SWAYSOCK is set, GNOME or KDE by XDG_CURRENT_DESKTOP; the
// stored-only control, saying why, when none answers.
std::unique_ptr<KeyRepeatControl> MakeCompositorKeyRepeat();

}  // namespace varkel::platform
