/*
 * Connects to the compositor as a separate Wayland client, collects the seat and the keyboard
 * manager from the registry, and makes a virtual keyboard from the two. The keyboard is made last,
 * so any failed step before it leaves keyboard_ null and a reason in error_. Key events then go
 * out one by one, each followed by a roundtrip.
 */
#include "support/test_keyboard.h"

#include <wayland-client.h>

#include <unistd.h>

#include <cstring>

#include "platform/input/keymap_file.h"
#include "support/sway_session.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace varkel::testing {

namespace {

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* k = static_cast<std::pair<wl_seat**, zwp_virtual_keyboard_manager_v1**>*>(data);
    // Only the first seat announced is bound; later ones are passed over.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !*k->first)
        *k->first = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        *k->second = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

}  // namespace

TestKeyboard::TestKeyboard(const SwaySession& session) {
    display_ = wl_display_connect(session.socketPath().c_str());
    if (!display_) {
        error_ = "cannot connect to " + session.socketPath();
        return;
    }
    std::pair<wl_seat**, zwp_virtual_keyboard_manager_v1**> globals{&seat_, &manager_};
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kRegistry, &globals);
    // The roundtrip delivers the announced globals while the pair on the stack still exists. The
    // registry goes right after, so no later event can reach the listener with a dangling pointer.
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    if (!seat_ || !manager_) {
        error_ = "the compositor offers no seat or no virtual keyboard";
        return;
    }
    keymap_ = platform::LayoutKeymapText("us");
    const int fd = keymap_.empty() ? -1 : platform::SealedKeymapFile(keymap_);
    if (fd < 0) {
        error_ = "no keymap";
        return;
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
    // The protocol wants a keymap before any key event. The size counts one byte beyond the text,
    // for the terminating NUL.
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(keymap_.size() + 1));
    // libwayland duplicates the descriptor when it queues the request, so this copy can be closed
    // before the roundtrip sends it.
    close(fd);
    wl_display_roundtrip(display_);
}

TestKeyboard::~TestKeyboard() {
    // Objects go before the connection they belong to; after a failed constructor the ones never
    // made are null and skipped.
    if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (manager_) zwp_virtual_keyboard_manager_v1_destroy(manager_);
    if (seat_) wl_seat_destroy(seat_);
    if (display_) wl_display_disconnect(display_);
}

void TestKeyboard::key(uint32_t key, bool pressed, uint32_t timeMs) {
    if (!keyboard_) return;
    zwp_virtual_keyboard_v1_key(keyboard_, timeMs, key, pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_roundtrip(display_);
}

void TestKeyboard::tap(uint32_t key, uint32_t timeMs) {
    // The parameter hides the method of the same name, hence `this->`. Press and release carry the
    // same time stamp.
    this->key(key, true, timeMs);
    this->key(key, false, timeMs);
}

}  // namespace varkel::testing
