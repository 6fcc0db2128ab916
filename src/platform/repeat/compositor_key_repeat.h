// Key repeat where the compositor keeps it (Wayland): the profile's values
// are turned into a delay in milliseconds and a rate in characters per
// second and written to the compositor's own setting (sway's IPC, GNOME's
// GSettings, KDE's kcminputrc). A value only previewed is put back when the
// control goes away, as on X11.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/repeat/key_repeat.h"

namespace varkel::platform {

struct RepeatValues {
    int delayMs = 0;
    double rate = 0;  // characters per second
    friend bool operator==(const RepeatValues&, const RepeatValues&) = default;
};

// One compositor's setting.
class RepeatSetting {
public:
    virtual ~RepeatSetting() = default;
    // The values in force now; nullopt when they cannot be read.
    virtual std::optional<RepeatValues> read() = 0;
    virtual bool write(const RepeatValues& values) = 0;
};

class CompositorKeyRepeat : public KeyRepeatControl {
public:
    // Null when the setting cannot be read.
    static std::unique_ptr<CompositorKeyRepeat> open(std::unique_ptr<RepeatSetting> setting);
    ~CompositorKeyRepeat() override;

    std::optional<int> delay() const override { return delay_; }
    std::optional<int> speed() const override { return speed_; }
    bool setDelay(int delay, bool permanent) override;
    bool setSpeed(int speed, bool permanent) override;

private:
    CompositorKeyRepeat(std::unique_ptr<RepeatSetting> setting, const RepeatValues& now);
    bool apply(int delay, int speed, bool permanent);

    std::unique_ptr<RepeatSetting> setting_;
    // The profile's units of what was last written (or read at the start):
    // the compositor may round the rate, so it is not read back.
    int delay_ = 0;
    int speed_ = 0;
    RepeatValues kept_;  // what a preview falls back to
    bool previewing_ = false;
};

}  // namespace varkel::platform
