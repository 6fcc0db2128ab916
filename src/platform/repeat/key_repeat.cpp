/*
 * Converts between the profile's repeat steps and real times, and applies them to an X server
 * through XKB. The X11 control opens its own display connection, asks the server for the current
 * values whenever it needs them, and stores only the pair to restore after a preview. The factory
 * at the end chooses between this control, the Wayland ones and one that sets nothing.
 */
#include "platform/repeat/key_repeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

#include "platform/repeat/compositor_choice.h"

namespace varkel::platform {

// Steps outside the range are clamped: 0 gives 250 ms, 3 and above give 1000 ms.
int RepeatDelayMs(int delay) { return (std::clamp(delay, 0, kMaxRepeatDelay) + 1) * 250; }

// Linear from 2.5 at speed 0 to 30 at speed 31.
double RepeatRate(int speed) { return 2.5 + std::clamp(speed, 0, kMaxRepeatSpeed) * 27.5 / 31.0; }

// Rounded to whole milliseconds: 400 at speed 0, 33 at speed 31.
int RepeatIntervalMs(int speed) { return static_cast<int>(std::lround(1000.0 / RepeatRate(speed))); }

// 600 ms is 2.4 quarter seconds, rounded to 2, hence step 1 (500 ms).
int RepeatDelayFromMs(int ms) {
    return std::clamp(static_cast<int>(std::lround(ms / 250.0)) - 1, 0, kMaxRepeatDelay);
}

// Works on the rate, since the steps are even in rate and not in interval: 33 ms is 30.3 per
// second, which comes to 31.3 steps and so 31. An interval of zero or less counts as the fastest.
int RepeatSpeedFromIntervalMs(int intervalMs) {
    if (intervalMs <= 0) return kMaxRepeatSpeed;
    const double rate = 1000.0 / intervalMs;
    return std::clamp(static_cast<int>(std::lround((rate - 2.5) * 31.0 / 27.5)), 0, kMaxRepeatSpeed);
}

namespace {

class XkbKeyRepeat : public KeyRepeatControl {
public:
    // Takes over `display`, which the destructor closes. The server's values are read before
    // anything is set, as the ones to restore.
    explicit XkbKeyRepeat(Display* display) : display_(display) {
        readRate(keptDelayMs_, keptIntervalMs_);
    }
    ~XkbKeyRepeat() override {
        // A value only previewed does not outlive the program.
        if (previewing_) XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, keptDelayMs_, keptIntervalMs_);
        // Closed last: the restoring request needs the connection, and closing sends what is still
        // buffered.
        XCloseDisplay(display_);
    }

    std::optional<int> delay() const override {
        unsigned delayMs = 0;
        unsigned intervalMs = 0;
        if (!readRate(delayMs, intervalMs)) return std::nullopt;
        return RepeatDelayFromMs(static_cast<int>(delayMs));
    }
    std::optional<int> speed() const override {
        unsigned delayMs = 0;
        unsigned intervalMs = 0;
        if (!readRate(delayMs, intervalMs)) return std::nullopt;
        return RepeatSpeedFromIntervalMs(static_cast<int>(intervalMs));
    }
    // XKB sets delay and interval in one request, so the current interval is read and passed back
    // unchanged.
    bool setDelay(int delay, bool permanent) override {
        unsigned delayMs = 0;
        unsigned intervalMs = 0;
        if (!readRate(delayMs, intervalMs)) return false;
        return apply(static_cast<unsigned>(RepeatDelayMs(delay)), intervalMs, permanent);
    }
    bool setSpeed(int speed, bool permanent) override {
        unsigned delayMs = 0;
        unsigned intervalMs = 0;
        if (!readRate(delayMs, intervalMs)) return false;
        return apply(delayMs, static_cast<unsigned>(RepeatIntervalMs(speed)), permanent);
    }

private:
    bool readRate(unsigned& delayMs, unsigned& intervalMs) const {
        return XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delayMs, &intervalMs);
    }
    bool apply(unsigned delayMs, unsigned intervalMs, bool permanent) {
        const bool ok = XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delayMs, intervalMs);
        // The request waits in Xlib's output buffer until it is flushed.
        XFlush(display_);
        if (ok && permanent) {
            keptDelayMs_ = delayMs;
            keptIntervalMs_ = intervalMs;
        }
        // Compared after the kept pair is updated, so a permanent change ends the preview, as does
        // previewing the kept values.
        if (ok) previewing_ = delayMs != keptDelayMs_ || intervalMs != keptIntervalMs_;
        return ok;
    }

    Display* display_;
    unsigned keptDelayMs_ = 0;     // the values a preview falls back to
    unsigned keptIntervalMs_ = 0;
    bool previewing_ = false;
};

}  // namespace

std::unique_ptr<KeyRepeatControl> MakeKeyRepeatControl(std::string_view qtPlatformName) {
    // The prefix also covers platform names such as "wayland-egl".
    if (qtPlatformName.starts_with("wayland")) return MakeCompositorKeyRepeat();
    if (qtPlatformName != "xcb")
        return std::make_unique<StoredOnlyKeyRepeat>("the program runs on neither X11 nor Wayland");
    int reason = 0;
    int event = 0;
    int error = 0;
    // The version goes in as the one compiled against and comes back as the one the library or
    // server has.
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    Display* display = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
    if (!display) return std::make_unique<StoredOnlyKeyRepeat>("the X display has no XKB extension");
    return std::make_unique<XkbKeyRepeat>(display);
}

}  // namespace varkel::platform
