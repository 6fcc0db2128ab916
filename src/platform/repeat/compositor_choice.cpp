/*
 * Picks the key repeat control of a Wayland session from environment variables, trying sway's
 * socket before the desktop's name. A candidate counts only if its present values can be read;
 * otherwise the caller gets a control that sets nothing and carries the reason, so the result is
 * not null.
 */
#include "platform/repeat/compositor_choice.h"

#include <QDBusConnection>
#include <QString>

#include <cstdlib>

#include "platform/repeat/compositor_key_repeat.h"
#include "platform/repeat/gnome_repeat_setting.h"
#include "platform/repeat/kde_repeat_setting.h"
#include "platform/repeat/sway_repeat_setting.h"

namespace varkel::platform {

namespace {

// The variable is a list separated by colons: "ubuntu:GNOME" matches "GNOME", in whatever case it
// is written.
bool DesktopIs(const char* name) {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktops) return false;
    return QString::fromLocal8Bit(desktops).split(QLatin1Char(':')).contains(QLatin1String(name), Qt::CaseInsensitive);
}

// Falls back both when `setting` is null and when its first read fails.
std::unique_ptr<KeyRepeatControl> OrStoredOnly(std::unique_ptr<RepeatSetting> setting, const std::string& failing) {
    if (setting)
        if (auto control = CompositorKeyRepeat::open(std::move(setting))) return control;
    return std::make_unique<StoredOnlyKeyRepeat>(failing);
}

}  // namespace

std::unique_ptr<KeyRepeatControl> MakeCompositorKeyRepeat() {
    // An empty SWAYSOCK counts as unset, and the desktop's name is looked at instead.
    if (const char* sway = std::getenv("SWAYSOCK"); sway && *sway)
        return OrStoredOnly(std::make_unique<SwayRepeatSetting>(sway), "sway does not answer on its IPC socket");
    if (DesktopIs("GNOME"))
        return OrStoredOnly(GnomeRepeatSetting::open(), "the GSettings schema of GNOME's keyboard is not installed");
    if (DesktopIs("KDE"))
        return OrStoredOnly(std::make_unique<KdeRepeatSetting>(KdeRepeatSetting::DefaultFile(), QDBusConnection::sessionBus()),
                            "kcminputrc cannot be read");
    return std::make_unique<StoredOnlyKeyRepeat>(
        "this Wayland desktop is none of sway, GNOME and KDE, whose key repeat the program can set");
}

}  // namespace varkel::platform
