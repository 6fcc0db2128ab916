/*
 * Links key names, table indexes and LED places. A lookup takes the stored entry from keyToLed,
 * removes its offset of one, checks the code against the reported matrix size and splits it into
 * row and column; keyColourOffset then narrows that place to what a colour map holds. The entries
 * and the matrix size must both be filled first: while either is zero, no key has a place.
 */
#include "keys/key_table.h"

namespace varkel {

namespace {

// A name's position is the key's index, and the same index reads keyToLed, so moving or inserting
// a name would pair the keys after it with the wrong LEDs. A list shorter than kKeyCount would
// still compile and leave empty names at the end, which an empty control name would then match.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "KEY_ESC",         "KEY_F1",           "KEY_F2",        "KEY_F3",
    "KEY_F4",          "KEY_F5",           "KEY_F6",        "KEY_F7",
    "KEY_F8",          "KEY_F9",           "KEY_F10",       "KEY_F11",
    "KEY_F12",         "KEY_PRINTSCREEN",  "KEY_SCROLLLOCK", "KEY_PAUSEBREAK",
    "KEY_GRAVE_ACCENT", "KEY_1",           "KEY_2",         "KEY_3",
    "KEY_4",           "KEY_5",            "KEY_6",         "KEY_7",
    "KEY_8",           "KEY_9",            "KEY_0",         "KEY_DASH",
    "KEY_EQU",         "KEY_BACKSPACE",    "KEY_INSERT",    "KEY_HOME",
    "KEY_PAGEUP",      "KEY_NUMLOCK",      "KEY_NDIV",      "KEY_NMUL",
    "KEY_NSUB",        "KEY_TAB",          "KEY_Q",         "KEY_W",
    "KEY_E",           "KEY_R",            "KEY_T",         "KEY_Y",
    "KEY_U",           "KEY_I",            "KEY_O",         "KEY_P",
    "KEY_LBRACKETS",   "KEY_RBRACKETS",    "KEY_BACK_OBLIQUELINE", "KEY_DELETE",
    "KEY_END",         "KEY_PAGEDOWN",     "KEY_N7",        "KEY_N8",
    "KEY_N9",          "KEY_NADD",         "KEY_CAPSLOCK",  "KEY_A",
    "KEY_S",           "KEY_D",            "KEY_F",         "KEY_G",
    "KEY_H",           "KEY_J",            "KEY_K",         "KEY_L",
    "KEY_SEMICOLON",   "KEY_QUOTATION_MARK", "KEY_ENTER",   "KEY_N4",
    "KEY_N5",          "KEY_N6",           "KEY_LSHIFT",    "KEY_Z",
    "KEY_X",           "KEY_C",            "KEY_V",         "KEY_B",
    "KEY_N",           "KEY_M",            "KEY_COMMA",     "KEY_DOT",
    "KEY_OBLIQUELINE", "KEY_RSHIFT",       "KEY_UP",        "KEY_N1",
    "KEY_N2",          "KEY_N3",           "KEY_NENTER",    "KEY_LCTRL",
    "KEY_LWIN",        "KEY_LALT",         "KEY_SPACE",     "KEY_RALT",
    "KEY_FN",          "KEY_APP",          "KEY_RWIN",      "KEY_RCTRL",
    "KEY_LEFT",        "KEY_DOWN",         "KEY_RIGHT",     "KEY_N0",
    "KEY_NDOT",        "KEY_NONUS_BACK_OBLIQUELINE", "KEY_BACK_OBLIQUELINE1", "KEY_WIN_LOCK",
    "KEY_KEY_LOCK",    "KEY_MUTE",
};

}  // namespace

std::string_view keyName(int index) {
    if (index < 0 || index >= kKeyCount) return {};
    return kKeyNames[static_cast<std::size_t>(index)];
}

int keyIndexOfControl(std::string_view controlName) {
    for (int i = 0; i < kKeyCount; ++i)
        if (kKeyNames[static_cast<std::size_t>(i)] == controlName) return i;
    return -1;
}

void KeyMatrix::clear() {
    keyToLed.fill(0);
    ledRows = 0;
    ledColumns = 0;
}

void KeyMatrix::setLedSize(int rows, int columns) {
    // Eight rows and 32 columns are all an LED code can express, with three bits for the row and
    // five for the column. A negative size counts as 0, which leaves no valid code.
    ledRows = rows < 0 ? 0 : (rows > kMaxLedRows ? kMaxLedRows : rows);
    ledColumns = columns < 0 ? 0 : (columns > kMaxLedColumns ? kMaxLedColumns : columns);
}

bool KeyMatrix::isValidLedCode(uint8_t code) const {
    // These two need their own test: in a full 8 by 32 matrix they would decode to column 31, rows
    // 6 and 7, and pass the size check.
    if (code == 0xFE || code == 0xFF) return false;
    const LedPosition p = decodeLedCode(code);
    return p.row < ledRows && p.column < ledColumns;
}

std::optional<LedPosition> KeyMatrix::keyLedPosition(int index) const {
    if (index < 0 || index >= kKeyCount) return std::nullopt;
    const uint8_t entry = keyToLed[static_cast<std::size_t>(index)];
    if (entry == 0) return std::nullopt;
    // Entry 0 has been turned away above, so the subtraction cannot wrap round to 0xFF. An entry
    // of 20 gives code 19, which is row 3, column 2.
    const auto code = static_cast<uint8_t>(entry - 1);
    if (!isValidLedCode(code)) return std::nullopt;
    return decodeLedCode(code);
}

int KeyMatrix::keyColourOffset(int index) const {
    const std::optional<LedPosition> p = keyLedPosition(index);
    // The keyboard may report a matrix larger than a colour map holds; such
    // keys have no colour byte and are skipped.
    if (!p || p->row >= kLedRows || p->column >= kLedColumns) return -1;
    // Row 3, column 2 gives 3 * 18 + 2 = 56; the last place, row 5, column 17, gives 107.
    return p->row * kLedColumns + p->column;
}

}  // namespace varkel
