// The key-name table: one row per Windows virtual-key code (0..255) with the
// name shown for the key and the code it has in event words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace varkel {

struct KeyNameRow {
    // Shown for rows with a code; rows without one carry the Windows name of
    // the virtual key (or its number, "0x07") and are never shown.
    std::string_view name;
    // HID keyboard usage, or 0x8000 plus a HID consumer usage; 0 = the key
    // cannot be recorded or shown.
    uint16_t keyCode;
};

constexpr int kKeyNameRows = 256;

// The keypad Enter has no row of its own: it arrives as Enter (0x0D) with
// the extended flag.
constexpr std::string_view kKeypadEnterName = "NPAD Enter";
constexpr uint16_t kKeypadEnterCode = 0x0058;

const std::array<KeyNameRow, kKeyNameRows>& KeyNameTable();

// The virtual-key code of the row that carries `keyCode`; nullopt for 0 and
// for codes no row carries.
std::optional<int> KeyNameRowOfCode(uint16_t keyCode);

// The name shown for `keyCode` (the keypad Enter included); nullopt when no
// row carries it.
std::optional<std::string_view> KeyNameOfCode(uint16_t keyCode);

}  // namespace varkel
