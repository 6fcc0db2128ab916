// KDE's key repeat: "RepeatDelay" (milliseconds) and "RepeatRate"
// (characters per second) in group [Keyboard] of kcminputrc in the user's
// configuration folder. After a write the change is announced on the
// session bus the way KDE's own settings announce it (ConfigChanged of
// org.kde.kconfig.notify on /kcminputrc), and the compositor reloads it.
#pragma once

#include <QDBusConnection>

#include <filesystem>

#include "platform/repeat/compositor_key_repeat.h"

namespace varkel::platform {

class KdeRepeatSetting : public RepeatSetting {
public:
    KdeRepeatSetting(std::filesystem::path file, QDBusConnection bus) : file_(std::move(file)), bus_(std::move(bus)) {}
    // kcminputrc in $XDG_CONFIG_HOME (else ~/.config).
    static std::filesystem::path DefaultFile();

    std::optional<RepeatValues> read() override;
    bool write(const RepeatValues& values) override;

private:
    std::filesystem::path file_;
    QDBusConnection bus_;
};

}  // namespace varkel::platform
