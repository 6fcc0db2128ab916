/*
 * Converts the profile's delay and speed steps to times and rates and back, and picks the control
 * for the session. On X11 that control has its own display connection and compares with the
 * server's current rate before writing. Wayland is passed on to MakeCompositorKeyRepeat().
 */
#include "platform/repeat/key_repeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

#include "platform/repeat/compositor_choice.h"

namespace varkel::platform {

// Steps of 250 ms starting at 250: delay 0 gives 250 ms.
int RepeatDelayMs(int delay) { return (std::clamp(delay, 0, kMaxRepeatDelay) + 1) * 250; }

// Linear from 2.5 characters per second at speed 0 to 30 at speed 31.
double RepeatRate(int speed) { return 2.5 + std::clamp(speed, 0, kMaxRepeatSpeed) * 27.5 / 31.0; }

int RepeatIntervalMs(int speed) { return static_cast<int>(std::lround(1000.0 / RepeatRate(speed))); }

// Rounds to the nearest step: 600 ms is 2.4 steps, rounded to 2, so delay 1.
int RepeatDelayFromMs(int ms) {
    return std::clamp(static_cast<int>(std::lround(ms / 250.0)) - 1, 0, kMaxRepeatDelay);
}

int RepeatSpeedFromIntervalMs(int intervalMs) {
    // Guards the division below; no interval counts as the fastest.
    if (intervalMs <= 0) return kMaxRepeatSpeed;
    const double rate = 1000.0 / intervalMs;
    // Inverts RepeatRate() to the nearest step: 100 ms is 10 per second, 8.45 steps, so speed 8,
    // which converts back to 104 ms.
    return std::clamp(static_cast<int>(std::lround((rate - 2.5) * 31.0 / 27.5)), 0, kMaxRepeatSpeed);
}

namespace {

class XkbKeyRepeat : public KeyRepeatControl {
public:
    explicit XkbKeyRepeat(Display* display) : display_(display) { readRate(kept_); }
    ~XkbKeyRepeat() override {
        // A value only previewed does not outlive the program.
        Rate now;
        if (readRate(now) && now != kept_) writeRate(kept_);
        XCloseDisplay(display_);
    }

    bool set(int delay, int speed, bool permanent) override {
        const Rate wanted{static_cast<unsigned>(RepeatDelayMs(delay)), static_cast<unsigned>(RepeatIntervalMs(speed))};
        Rate now;
        // Asks the server each time, so a rate changed by another program is noticed.
        if (!readRate(now)) return false;
        // Compared in milliseconds: a server rate above the profile's
        // fastest still reads as speed 31, and must be set all the same.
        if (now != wanted && !writeRate(wanted)) return false;
        if (permanent) kept_ = wanted;
        return true;
    }

private:
    struct Rate {
        unsigned delayMs = 0;
        unsigned intervalMs = 0;
        friend bool operator==(const Rate&, const Rate&) = default;
    };

    bool readRate(Rate& rate) const {
        return XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &rate.delayMs, &rate.intervalMs);
    }
    bool writeRate(const Rate& rate) {
        const bool ok = XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, rate.delayMs, rate.intervalMs);
        // Xlib buffers requests; without the flush the new rate could wait for a later call.
        XFlush(display_);
        return ok;
    }

    Display* display_;
    Rate kept_;  // what a preview falls back to
};

}  // namespace

std::unique_ptr<KeyRepeatControl> MakeKeyRepeatControl(DisplaySession session) {
    if (session == DisplaySession::Wayland) return MakeCompositorKeyRepeat();
    if (session != DisplaySession::X11)
        return std::make_unique<StoredOnlyKeyRepeat>("the program runs on neither X11 nor Wayland");
    int reason = 0;
    int event = 0;
    int error = 0;
    // Passed in as the version built against; XkbOpenDisplay() replaces them with the server's.
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    Display* display = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
    if (!display) return std::make_unique<StoredOnlyKeyRepeat>("the X display has no XKB extension");
    // The control takes over the connection and closes it in its destructor.
    return std::make_unique<XkbKeyRepeat>(display);
}

}  // namespace varkel::platform
