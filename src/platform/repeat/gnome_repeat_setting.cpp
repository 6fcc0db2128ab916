#include "platform/repeat/gnome_repeat_setting.h"

#include <gio/gio.h>

#include <cmath>

namespace varkel::platform {

struct GnomeRepeatSetting::Settings {
    GSettings* settings;
};

std::unique_ptr<GnomeRepeatSetting> GnomeRepeatSetting::open() {
    // g_settings_new() ends the program for a schema that is not installed.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeKeyboardSchema, TRUE);
    if (!schema) return nullptr;
    const bool complete = g_settings_schema_has_key(schema, "delay") && g_settings_schema_has_key(schema, "repeat-interval");
    g_settings_schema_unref(schema);
    if (!complete) return nullptr;
    return std::unique_ptr<GnomeRepeatSetting>(new GnomeRepeatSetting(new Settings{g_settings_new(kGnomeKeyboardSchema)}));
}

GnomeRepeatSetting::~GnomeRepeatSetting() {
    g_object_unref(settings_->settings);
    delete settings_;
}

std::optional<RepeatValues> GnomeRepeatSetting::read() {
    const guint delay = g_settings_get_uint(settings_->settings, "delay");
    const guint interval = g_settings_get_uint(settings_->settings, "repeat-interval");
    if (interval == 0) return std::nullopt;
    return RepeatValues{static_cast<int>(delay), 1000.0 / interval};
}

bool GnomeRepeatSetting::write(const RepeatValues& values) {
    if (values.rate <= 0) return false;
    const auto interval = static_cast<guint>(std::lround(1000.0 / values.rate));
    const bool ok = g_settings_set_uint(settings_->settings, "delay", static_cast<guint>(values.delayMs)) &&
                    g_settings_set_uint(settings_->settings, "repeat-interval", interval);
    // Written through to the settings store now, not when the main loop
    // next runs: the program may be about to end.
    g_settings_sync();
    return ok;
}

}  // namespace varkel::platform
