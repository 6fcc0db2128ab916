// Which Windows virtual key an X key is. The key-name table is indexed by
// Windows virtual-key codes, so every key the X server reports is first
// turned into the virtual key and extended flag Windows would give for the
// same physical key.
#pragma once

#include <cstdint>
#include <optional>

namespace varkel {

struct VirtualKey {
    int code = 0;           // 0..255
    bool extended = false;  // the navigation block, right Ctrl and Alt, keypad Enter and "/"
    friend bool operator==(VirtualKey, VirtualKey) = default;
};

// `keycode` is the X key code (Linux input code + 8 under the evdev and
// libinput drivers), `keysym` the key symbol the layout gives it. The key
// code decides where it is known, because it names the physical key:
// a keypad key stays the same key with NumLock on or off, and a recorded
// macro plays back the same keys whatever layout is active when it runs.
// The key symbol decides for other key codes. nullopt: no virtual key.
std::optional<VirtualKey> VirtualKeyOfXKey(uint32_t keycode, uint32_t keysym);

}  // namespace varkel
