#include "macros/x_key_map.h"

#include <array>

namespace varkel {

namespace {

struct KeycodeEntry {
    uint8_t keycode;
    uint8_t vk;
    bool extended;
};

// Physical keys by X key code (evdev code + 8). The keypad keys give their
// digit rows directly, so NumLock does not change them.
constexpr KeycodeEntry kKeycodes[] = {
    {9, 0x1B, false},    // Esc
    {10, 0x31, false},   {11, 0x32, false}, {12, 0x33, false}, {13, 0x34, false}, {14, 0x35, false},
    {15, 0x36, false},   {16, 0x37, false}, {17, 0x38, false}, {18, 0x39, false}, {19, 0x30, false},
    {20, 0xBD, false},   // -_
    {21, 0xBB, false},   // =+
    {22, 0x08, false},   // Backspace
    {23, 0x09, false},   // Tab
    {24, 0x51, false},   {25, 0x57, false}, {26, 0x45, false}, {27, 0x52, false}, {28, 0x54, false},
    {29, 0x59, false},   {30, 0x55, false}, {31, 0x49, false}, {32, 0x4F, false}, {33, 0x50, false},
    {34, 0xDB, false},   // [{
    {35, 0xDD, false},   // ]}
    {36, 0x0D, false},   // Enter
    {37, 0xA2, false},   // left Ctrl
    {38, 0x41, false},   {39, 0x53, false}, {40, 0x44, false}, {41, 0x46, false}, {42, 0x47, false},
    {43, 0x48, false},   {44, 0x4A, false}, {45, 0x4B, false}, {46, 0x4C, false},
    {47, 0xBA, false},   // ;:
    {48, 0xDE, false},   // '"
    {49, 0xC0, false},   // `~
    {50, 0xA0, false},   // left Shift
    {51, 0xDC, false},   // \|
    {52, 0x5A, false},   {53, 0x58, false}, {54, 0x43, false}, {55, 0x56, false}, {56, 0x42, false},
    {57, 0x4E, false},   {58, 0x4D, false},
    {59, 0xBC, false},   // ,<
    {60, 0xBE, false},   // .>
    {61, 0xBF, false},   // /?
    {62, 0xA1, false},   // right Shift
    {63, 0x6A, false},   // keypad *
    {64, 0xA4, false},   // left Alt
    {65, 0x20, false},   // Space
    {66, 0x14, false},   // CapsLock
    {67, 0x70, false},   {68, 0x71, false}, {69, 0x72, false}, {70, 0x73, false}, {71, 0x74, false},
    {72, 0x75, false},   {73, 0x76, false}, {74, 0x77, false}, {75, 0x78, false}, {76, 0x79, false},
    {77, 0x90, true},    // NumLock
    {78, 0x91, false},   // ScrollLock
    {79, 0x67, false},   {80, 0x68, false}, {81, 0x69, false},  // keypad 7 8 9
    {82, 0x6D, false},   // keypad -
    {83, 0x64, false},   {84, 0x65, false}, {85, 0x66, false},  // keypad 4 5 6
    {86, 0x6B, false},   // keypad +
    {87, 0x61, false},   {88, 0x62, false}, {89, 0x63, false},  // keypad 1 2 3
    {90, 0x60, false},   // keypad 0
    {91, 0x6E, false},   // keypad .
    {94, 0xE2, false},   // the extra \| key of ISO keyboards
    {95, 0x7A, false},   {96, 0x7B, false},  // F11 F12
    {104, 0x0D, true},   // keypad Enter
    {105, 0xA3, true},   // right Ctrl
    {106, 0x6F, true},   // keypad /
    {107, 0x2C, true},   // PrintScreen
    {108, 0xA5, true},   // right Alt
    {110, 0x24, true},   {111, 0x26, true}, {112, 0x21, true}, {113, 0x25, true}, {114, 0x27, true},
    {115, 0x23, true},   {116, 0x28, true}, {117, 0x22, true}, {118, 0x2D, true}, {119, 0x2E, true},
    {121, 0xAD, true},   // Mute
    {122, 0xAE, true},   // Volume-
    {123, 0xAF, true},   // Volume+
    {127, 0x13, false},  // Pause
    {133, 0x5B, true},   // left Windows
    {134, 0x5C, true},   // right Windows
    {135, 0x5D, true},   // Menu
    {136, 0xA9, true},   // browser Stop
    {148, 0xB7, true},   // Calculator
    {152, 0xB6, true},   // My Computer (file browser)
    {163, 0xB4, true},   // Mail
    {164, 0xAB, true},   // browser Favorites
    {165, 0xB6, true},   // My Computer
    {166, 0xA6, true},   // browser Back
    {167, 0xA7, true},   // browser Forward
    {171, 0xB0, true},   // Next Track
    {172, 0xB3, true},   // Play/Pause
    {173, 0xB1, true},   // Prev Track
    {174, 0xB2, true},   // Stop
    {179, 0xB5, true},   // media select (consumer control configuration)
    {180, 0xAC, true},   // browser Home
    {181, 0xA8, true},   // browser Refresh
    {191, 0x7C, false},  {192, 0x7D, false}, {193, 0x7E, false}, {194, 0x7F, false},  // F13..F16
    {195, 0x80, false},  {196, 0x81, false}, {197, 0x82, false}, {198, 0x83, false},  // F17..F20
    {199, 0x84, false},  {200, 0x85, false}, {201, 0x86, false}, {202, 0x87, false},  // F21..F24
    {225, 0xAA, true},   // browser Search
    {234, 0xB5, true},   // media select
};

constexpr auto kByKeycode = [] {
    std::array<VirtualKey, 256> table{};
    for (const KeycodeEntry& e : kKeycodes) table[e.keycode] = {e.vk, e.extended};
    return table;
}();

struct KeysymEntry {
    uint32_t keysym;
    uint8_t vk;
    bool extended;
};

// Key symbols of keys the key code table does not know. The keypad keys
// with NumLock off give the navigation codes without the extended flag, as
// Windows reports them; the key identity rules of the recorder turn those
// into the keypad rows.
constexpr KeysymEntry kKeysyms[] = {
    {0xFF08, 0x08, false}, {0xFF09, 0x09, false}, {0xFE20, 0x09, false}, {0xFF0D, 0x0D, false},
    {0xFF8D, 0x0D, true},  {0xFF13, 0x13, false}, {0xFFE5, 0x14, false}, {0xFF1B, 0x1B, false},
    {0x0020, 0x20, false}, {0xFF55, 0x21, true},  {0xFF56, 0x22, true},  {0xFF57, 0x23, true},
    {0xFF50, 0x24, true},  {0xFF51, 0x25, true},  {0xFF52, 0x26, true},  {0xFF53, 0x27, true},
    {0xFF54, 0x28, true},  {0xFF61, 0x2C, true},  {0xFF63, 0x2D, true},  {0xFFFF, 0x2E, true},
    {0xFFEB, 0x5B, true},  {0xFFEC, 0x5C, true},  {0xFF67, 0x5D, true},
    {0xFF9E, 0x2D, false}, {0xFF9F, 0x2E, false}, {0xFF9C, 0x23, false}, {0xFF99, 0x28, false},
    {0xFF9B, 0x22, false}, {0xFF96, 0x25, false}, {0xFF9D, 0x0C, false}, {0xFF98, 0x27, false},
    {0xFF95, 0x24, false}, {0xFF97, 0x26, false}, {0xFF9A, 0x21, false},
    {0xFFAA, 0x6A, false}, {0xFFAB, 0x6B, false}, {0xFFAD, 0x6D, false}, {0xFFAE, 0x6E, false},
    {0xFFAC, 0x6E, false}, {0xFFAF, 0x6F, true},
    {0xFF7F, 0x90, true},  {0xFF14, 0x91, false}, {0xFFE1, 0xA0, false}, {0xFFE2, 0xA1, false},
    {0xFFE3, 0xA2, false}, {0xFFE4, 0xA3, true},  {0xFFE9, 0xA4, false}, {0xFFEA, 0xA5, true},
    {0xFE03, 0xA5, true},
    {0x1008FF26, 0xA6, true}, {0x1008FF27, 0xA7, true}, {0x1008FF29, 0xA8, true},
    {0x1008FF28, 0xA9, true}, {0x1008FF1B, 0xAA, true}, {0x1008FF30, 0xAB, true},
    {0x1008FF18, 0xAC, true}, {0x1008FF12, 0xAD, true}, {0x1008FF11, 0xAE, true},
    {0x1008FF13, 0xAF, true}, {0x1008FF17, 0xB0, true}, {0x1008FF16, 0xB1, true},
    {0x1008FF15, 0xB2, true}, {0x1008FF14, 0xB3, true}, {0x1008FF31, 0xB3, true},
    {0x1008FF19, 0xB4, true}, {0x1008FF81, 0xB5, true}, {0x1008FF32, 0xB5, true},
    {0x1008FF33, 0xB6, true}, {0x1008FF5D, 0xB6, true}, {0x1008FF1D, 0xB7, true},
    {0x003B, 0xBA, false}, {0x003A, 0xBA, false}, {0x003D, 0xBB, false}, {0x002B, 0xBB, false},
    {0x002C, 0xBC, false}, {0x003C, 0xBC, false}, {0x002D, 0xBD, false}, {0x005F, 0xBD, false},
    {0x002E, 0xBE, false}, {0x003E, 0xBE, false}, {0x002F, 0xBF, false}, {0x003F, 0xBF, false},
    {0x0060, 0xC0, false}, {0x007E, 0xC0, false}, {0x005B, 0xDB, false}, {0x007B, 0xDB, false},
    {0x005C, 0xDC, false}, {0x007C, 0xDC, false}, {0x005D, 0xDD, false}, {0x007D, 0xDD, false},
    {0x0027, 0xDE, false}, {0x0022, 0xDE, false},
    // Shifted digits of a US layout.
    {0x0021, 0x31, false}, {0x0040, 0x32, false}, {0x0023, 0x33, false}, {0x0024, 0x34, false},
    {0x0025, 0x35, false}, {0x005E, 0x36, false}, {0x0026, 0x37, false}, {0x002A, 0x38, false},
    {0x0028, 0x39, false}, {0x0029, 0x30, false},
};

std::optional<VirtualKey> VirtualKeyOfKeysym(uint32_t keysym) {
    if (keysym >= '0' && keysym <= '9') return VirtualKey{static_cast<int>(keysym), false};
    if (keysym >= 'A' && keysym <= 'Z') return VirtualKey{static_cast<int>(keysym), false};
    if (keysym >= 'a' && keysym <= 'z') return VirtualKey{static_cast<int>(keysym - 'a' + 'A'), false};
    if (keysym >= 0xFFBE && keysym <= 0xFFD5) return VirtualKey{static_cast<int>(0x70 + keysym - 0xFFBE), false};
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return VirtualKey{static_cast<int>(0x60 + keysym - 0xFFB0), false};
    for (const KeysymEntry& e : kKeysyms)
        if (e.keysym == keysym) return VirtualKey{e.vk, e.extended};
    return std::nullopt;
}

}  // namespace

std::optional<VirtualKey> VirtualKeyOfXKey(uint32_t keycode, uint32_t keysym) {
    if (keycode < kByKeycode.size() && kByKeycode[keycode].code != 0) return kByKeycode[keycode];
    return VirtualKeyOfKeysym(keysym);
}

}  // namespace varkel
