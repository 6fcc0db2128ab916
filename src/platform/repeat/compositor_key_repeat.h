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
    // The values in force now; nullopt when the setting cannot be read.
    virtual std::optional<RepeatValues> read() = 0;
    // Whether the last read told the values in force. sway 1.7 lists none
    // of its keyboards' values: what it reads then is its default, which
    // the user's own configuration may have changed.
    virtual bool readValuesInForce() const { return true; }
    virtual bool write(const RepeatValues& values) = 0;
};

class CompositorKeyRepeat : public KeyRepeatControl {
public:
    // Null when the setting cannot be read.
    static std::unique_ptr<CompositorKeyRepeat> open(std::unique_ptr<RepeatSetting> setting);
    ~CompositorKeyRepeat() override;

    bool set(int delay, int speed, bool permanent) override;

private:
    CompositorKeyRepeat(std::unique_ptr<RepeatSetting> setting, std::optional<RepeatValues> now);

    std::unique_ptr<RepeatSetting> setting_;
    // What was last written, or read at the start; unknown where the
    // compositor does not tell (then the first value is always written).
    // The compositor may round the rate, so it is not read back.
    std::optional<RepeatValues> now_;
    // What a preview falls back to: the last permanent values, else those
    // read at the start. Unknown until one is set where the compositor does
    // not tell its values: a value written then is left as it is, rather
    // than a guess put in place of the user's own.
    std::optional<RepeatValues> kept_;
};

}  // namespace varkel::platform
