#include "sim/keyboard_layout.h"

#include <initializer_list>

namespace varkel::sim {

namespace {

// Key indexes of each physical row, left to right (the order of the key
// table). Row 4 holds the ISO key beside the left Shift.
const std::vector<std::vector<int>>& PhysicalRows() {
    static const std::vector<std::vector<int>> rows = [] {
        auto range = [](std::vector<int>& row, int first, int last) {
            for (int k = first; k <= last; ++k) row.push_back(k);
        };
        std::vector<std::vector<int>> r(kSimKeyRows);
        range(r[0], 0, 15);   // Esc, F1 to F12, Print Screen, Scroll Lock, Pause
        r[0].push_back(108);  // key lock
        r[0].push_back(109);  // mute
        range(r[1], 16, 36);  // ` 1 … Backspace, Insert Home PgUp, Num Lock / * -
        range(r[2], 37, 57);  // Tab Q … \, Delete End PgDn, keypad 7 8 9 +
        range(r[3], 58, 73);  // Caps Lock A … Enter, keypad 4 5 6
        r[4].push_back(74);   // left Shift
        r[4].push_back(105);  // ISO \ beside it
        range(r[4], 75, 90);  // Z … right Shift, Up, keypad 1 2 3 Enter
        range(r[5], 91, 104); // Ctrl Win Alt Space Alt Fn Menu Win Ctrl, arrows, keypad 0 .
        return r;
    }();
    return rows;
}

// LED row r lights the keys of physical row r, left to right, as far as its
// 18 LEDs go. The 108 LEDs are fewer than the 110 keys and rows 1 and 2 have
// 21 keys each, so the board wires the keypad keys that do not fit their row
// to the free LEDs at the end of rows 3 and 5, and two keys share an LED with
// the key they sit on: the ISO # key is the ANSI \ switch position
// (key 106 on key 50) and Win Lock is Fn + left Win (key 107 on key 92).
const std::array<uint8_t, 256>& LedTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        std::vector<int> overflow;
        std::array<int, kSimLedRows> used{};
        const auto& rows = PhysicalRows();
        for (int r = 0; r < kSimLedRows; ++r) {
            for (int key : rows[r]) {
                if (used[r] < kSimLedColumns)
                    t[key] = static_cast<uint8_t>(LedCode(r, used[r]++) + 1);
                else
                    overflow.push_back(key);
            }
        }
        std::size_t next = 0;
        for (int r : {3, 5})
            while (used[r] < kSimLedColumns && next < overflow.size())
                t[overflow[next++]] = static_cast<uint8_t>(LedCode(r, used[r]++) + 1);
        t[106] = t[50];
        t[107] = t[92];
        return t;
    }();
    return table;
}

}  // namespace

std::array<uint8_t, 7> KeyboardDescription() {
    return {0, 0, kSimLedRows, kSimLedColumns, kSimKeyRows, kSimKeyColumns, 0};
}

std::array<uint8_t, 256> KeyToLedTable() { return LedTable(); }

std::vector<uint8_t> KeyMatrixTable() {
    std::vector<uint8_t> matrix(kSimKeyRows * kSimKeyColumns, 0xFF);
    const auto& rows = PhysicalRows();
    for (int r = 0; r < kSimKeyRows; ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            matrix[r * kSimKeyColumns + c] = static_cast<uint8_t>(rows[r][c]);
    return matrix;
}

}  // namespace varkel::sim
