/*
 * Maps characters to keysyms and back with range checks and one offset, 0 meaning no match in both
 * directions.
 */
#include "platform/input/character_keysym.h"

namespace varkel::platform {

namespace {

constexpr unsigned long kUnicodeKeysymBase = 0x01000000;
constexpr unsigned long kReturnKeysym = 0xFF0D;
constexpr unsigned long kTabKeysym = 0xFF09;
constexpr unsigned long kKeypadEnterKeysym = 0xFF8D;

}  // namespace

unsigned long KeysymOfCharacter(char32_t c) {
    if (c == U'\n' || c == U'\r') return kReturnKeysym;
    if (c == U'\t') return kTabKeysym;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    if (c < 0x100) return c;
    // U+20AC becomes 0x010020AC; CharacterOfKeysym masks the offset off again.
    return kUnicodeKeysymBase | c;
}

char32_t CharacterOfKeysym(unsigned long keysym) {
    // Not an exact inverse: a carriage return goes out as Return and comes back as a newline.
    if (keysym == kReturnKeysym || keysym == kKeypadEnterKeysym) return U'\n';
    if (keysym == kTabKeysym) return U'\t';
    if ((keysym >= 0x20 && keysym < 0x7F) || (keysym >= 0xA0 && keysym < 0x100)) return static_cast<char32_t>(keysym);
    if ((keysym & 0xFF000000) == kUnicodeKeysymBase) return static_cast<char32_t>(keysym & 0x00FFFFFF);
    return 0;
}

}  // namespace varkel::platform
