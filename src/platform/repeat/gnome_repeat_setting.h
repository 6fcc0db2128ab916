// GNOME's key repeat: the GSettings keys "delay" and "repeat-interval" (both
// in milliseconds) of org.gnome.desktop.peripherals.keyboard, which the
// compositor follows as soon as they change.
#pragma once

#include <memory>

#include "platform/repeat/compositor_key_repeat.h"

namespace varkel::platform {

inline constexpr char kGnomeKeyboardSchema[] = "org.gnome.desktop.peripherals.keyboard";

class GnomeRepeatSetting : public RepeatSetting {
public:
    // Null when the schema is not installed.
    static std::unique_ptr<GnomeRepeatSetting> open();
    ~GnomeRepeatSetting() override;
    std::optional<RepeatValues> read() override;
    bool write(const RepeatValues& values) override;

private:
    struct Settings;
    explicit GnomeRepeatSetting(Settings* settings) : settings_(settings) {}
    Settings* settings_;
};

}  // namespace varkel::platform
