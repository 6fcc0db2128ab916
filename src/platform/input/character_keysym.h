// Characters and the keysyms that type them, shared by every typist: the
// X11 keysym values, which the XKB keymaps of Wayland and the desktop
// portal use as well.
#pragma once

namespace varkel::platform {

// The keysym of a character: Latin-1 characters are their own keysym,
// Return and Tab have their own, every other character its Unicode keysym.
// 0 for a character that cannot be typed (other control characters).
unsigned long KeysymOfCharacter(char32_t c);
// The character of a keysym, 0 when it stands for none.
char32_t CharacterOfKeysym(unsigned long keysym);

}  // namespace varkel::platform
