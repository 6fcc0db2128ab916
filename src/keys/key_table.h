// The 110 keys the program can show and light one by one, and where each
// key's LED sits in the keyboard's LED matrix and in a profile's per-key
// colour maps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "profiles/profile_record.h"

namespace varkel {

constexpr int kKeyCount = 110;

// Name of key `index` (0 to 109), which is also the name of the skin
// control that draws the key; empty outside the table.
std::string_view keyName(int index);

// The key index whose name equals `controlName` exactly (case-sensitive),
// or -1.
int keyIndexOfControl(std::string_view controlName);

// A position in the LED matrix.
struct LedPosition {
    int row = 0;
    int column = 0;
    bool operator==(const LedPosition&) const = default;
};

// An LED code packs column * 8 + row.
constexpr LedPosition decodeLedCode(uint8_t code) { return LedPosition{code & 7, code >> 3}; }

// The keyboard's description of its LEDs as far as the key table needs it:
// the LED matrix size and, per key index, the LED code + 1 (0 = no LED).
// The device link fills it; cleared, every key counts as absent.
struct KeyMatrix {
    static constexpr int kMaxLedRows = 8;
    static constexpr int kMaxLedColumns = 32;

    std::array<uint8_t, 256> keyToLed{};
    int ledRows = 0;
    int ledColumns = 0;

    void clear();
    // Stores the matrix size as the keyboard reports it, taking rows above
    // 8 as 8 and columns above 32 as 32.
    void setLedSize(int rows, int columns);

    // True when `code` names an LED of this matrix: neither 0xFE nor 0xFF,
    // and row and column inside the matrix size.
    bool isValidLedCode(uint8_t code) const;
    // The LED of key `index`; nullopt when the keyboard has no such key or
    // its code is not valid.
    std::optional<LedPosition> keyLedPosition(int index) const;
    // Byte of key `index` in one 108-byte plane of a colour map
    // (row * 18 + column); -1 when the key is absent or its LED lies
    // outside the 6 rows by 18 columns a colour map holds.
    int keyColourOffset(int index) const;
};

// Plane offsets inside one 324-byte colour map.
constexpr int kRedPlane = 0;
constexpr int kGreenPlane = kPlaneSize;
constexpr int kBluePlane = 2 * kPlaneSize;

}  // namespace varkel
