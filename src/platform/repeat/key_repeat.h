// The system's keyboard auto-repeat, in the units a profile stores: a delay
// of 0 to 3 ((delay + 1) x 250 ms) and a speed of 0 to 31 (2.5 + speed x
// 27.5 / 31 characters per second). On an X11 session the values go to the
// X server through XKB, on Wayland to the compositor's own setting (sway,
// GNOME, KDE); elsewhere there is nothing to set and the values only live
// in the profile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window/display_session.h"

namespace varkel::platform {

constexpr int kMaxRepeatDelay = 3;
constexpr int kMaxRepeatSpeed = 31;

int RepeatDelayMs(int delay);
double RepeatRate(int speed);  // characters per second
int RepeatIntervalMs(int speed);
// The nearest profile values for what the system reports.
int RepeatDelayFromMs(int ms);
int RepeatSpeedFromIntervalMs(int intervalMs);

class KeyRepeatControl {
public:
    virtual ~KeyRepeatControl() = default;
    // Sets the system's repeat to a profile's delay and speed, writing only
    // where the values in force differ from them (whatever units the system
    // keeps: a rate of 62 a second is not a speed of 31). A value set without
    // `permanent` is a preview: when this object goes away the last
    // permanent values come back, or those found at the start where none
    // was set. False when nothing could be set.
    virtual bool set(int delay, int speed, bool permanent) = 0;
    // Why nothing is set, where nothing can be (empty otherwise).
    virtual std::string unavailableReason() const { return {}; }
};

// Where nothing can be set: the values live in the profile only.
class StoredOnlyKeyRepeat : public KeyRepeatControl {
public:
    explicit StoredOnlyKeyRepeat(std::string reason = "the session has no key repeat setting the program knows")
        : reason_(std::move(reason)) {}
    bool set(int, int, bool) override { return false; }
    std::string unavailableReason() const override { return reason_; }

private:
    std::string reason_;
};

// The control of the session: XKB on X11 where the display opens; on
// Wayland sway's (SWAYSOCK set), GNOME's or KDE's (by XDG_CURRENT_DESKTOP);
// the stored-only control, with its reason, otherwise.
std::unique_ptr<KeyRepeatControl> MakeKeyRepeatControl(DisplaySession session);

}  // namespace varkel::platform
