// The keymap a virtual keyboard types a text with: one key per distinct
// character of the text, each key giving its character on its only level,
// so no modifier is ever needed and the layout of the seat does not matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varkel::platform {

// The XKB keycodes 9 to 255: what programs that still speak X11 (through
// XWayland) can tell apart.
constexpr std::size_t kTypingKeymapKeys = 247;

struct TypingKeymap {
    std::string text;  // the compiled keymap, as XKB text without includes
    // Per character taken from the start of the text: the Linux input code
    // of its key (XKB keycode - 8), 0 for a character that cannot be typed.
    std::vector<uint32_t> keys;
};

// The name every section of such a keymap carries, so that a keymap can be
// told for one of ours.
constexpr char kTypingKeymapName[] = "varkel-typing";

// The keymap for as many characters from the start of `text` as fit on
// kTypingKeymapKeys keys; an empty text when it does not compile.
TypingKeymap BuildTypingKeymap(std::u32string_view text);

}  // namespace varkel::platform
