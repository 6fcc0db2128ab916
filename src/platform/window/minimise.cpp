#include "platform/window/minimise.h"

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
    if (facts.session == DisplaySession::X11) return facts.windowManager && !sway;
    if (facts.session == DisplaySession::Wayland) return !sway;
    return true;
}

}  // namespace varkel::platform
