#include "platform/window/minimise.h"

#include <QGuiApplication>

#include <cstdlib>
#include <string>

#include "platform/window/window_manager.h"

namespace varkel::platform {

namespace {

bool NamesSway(std::string_view desktops) {
    while (!desktops.empty()) {
        const auto colon = desktops.find(':');
        const std::string_view name = desktops.substr(0, colon);
        if (name == "sway" || name == "Sway") return true;
        if (colon == std::string_view::npos) break;
        desktops.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

bool OffersMinimise(const DesktopFacts& facts) {
    // sway ignores a request to minimise from its own clients and from
    // those of its XWayland alike.
    const bool sway = facts.swaySocket || NamesSway(facts.currentDesktop);
    if (facts.platform == "xcb") return facts.windowManager && !sway;
    if (facts.platform.starts_with("wayland")) return !sway;
    return true;
}

bool DesktopOffersMinimise() {
    const std::string platform = QGuiApplication::platformName().toStdString();
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char* sway = std::getenv("SWAYSOCK");
    return OffersMinimise({platform, desktop ? desktop : "", sway && *sway,
                           platform == "xcb" ? WindowManagerRunning() : true});
}

}  // namespace varkel::platform
