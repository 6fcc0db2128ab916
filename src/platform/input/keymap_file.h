// Keymaps as a virtual keyboard hands them to the compositor.
#pragma once

#include <string>

namespace varkel::platform {

// The keymap of an XKB layout ("us", "de"...), as text; with no layout, the
// system's default one (XKB_DEFAULT_LAYOUT and the others where set). Empty
// when it does not compile.
std::string LayoutKeymapText(const std::string& layout = {});

// `text` in a sealed memory file, with its terminating zero, as the
// compositor takes a keymap; -1 when it cannot be made. The caller closes it.
int SealedKeymapFile(const std::string& text);

}  // namespace varkel::platform
