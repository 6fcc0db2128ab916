/*
 * Checks the tables that place the simulated keyboard's keys on its LEDs and in its key matrix. A
 * key's LED entry is the LED code plus one, which leaves 0 for no LED; the code's low three bits
 * are the row and the bits above them the column. The tests fetch the tables themselves and share
 * no state.
 */
#include "sim/keyboard_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace varkel::sim {
namespace {

TEST(KeyboardLayout, EveryKeyHasAnLedInsideSixRowsByEighteenColumns) {
    const auto table = KeyToLedTable();
    std::map<uint8_t, std::vector<int>> keysByCode;
    for (int key = 0; key < kKeyCount; ++key) {
        ASSERT_NE(table[key], 0) << "key " << key;
        // Entry 10, for example, is code 9: row 9 & 7 = 1, column 9 >> 3 = 1.
        const uint8_t code = static_cast<uint8_t>(table[key] - 1);
        EXPECT_LT(code & 7, 6) << "key " << key;
        EXPECT_LT(code >> 3, 18) << "key " << key;
        keysByCode[code].push_back(key);
    }
    for (int i = kKeyCount; i < 256; ++i) EXPECT_EQ(table[i], 0);
    // 108 LEDs for 110 keys: exactly the two keys that sit on another key's
    // place share its LED.
    EXPECT_EQ(keysByCode.size(), 108u);
    EXPECT_EQ(table[106], table[50]);
    EXPECT_EQ(table[107], table[92]);
}

TEST(KeyboardLayout, KeysOfARowRunLeftToRightInOneLedRow) {
    const auto table = KeyToLedTable();
    auto row = [&](int key) { return (table[key] - 1) & 7; };
    auto column = [&](int key) { return (table[key] - 1) >> 3; };
    struct Run {
        int first, last, ledRow;
    };
    // Keys 34 to 36, 55 to 57, 74 and those from 105 up are in no run, so this loop does not check
    // them.
    for (const Run& run : {Run{0, 15, 0}, Run{16, 33, 1}, Run{37, 54, 2}, Run{58, 73, 3}, Run{75, 90, 4},
                           Run{91, 104, 5}}) {
        for (int key = run.first; key <= run.last; ++key) {
            EXPECT_EQ(row(key), run.ledRow) << "key " << key;
            if (key > run.first) {
                EXPECT_EQ(column(key), column(key - 1) + 1) << "key " << key;
            }
        }
    }
    EXPECT_EQ(column(0), 0);
    EXPECT_EQ(column(91), 0);
}

TEST(KeyboardLayout, DescriptionAndMatrixAgree) {
    const auto d = KeyboardDescription();
    EXPECT_EQ(d[2], kSimLedRows);
    EXPECT_EQ(d[3], kSimLedColumns);
    const auto matrix = KeyMatrixTable();
    ASSERT_EQ(matrix.size(), static_cast<std::size_t>(d[4] * d[5]));
    std::set<int> keys;
    for (uint8_t k : matrix) {
        if (k != 0xFF) {
            EXPECT_TRUE(keys.insert(k).second) << "key " << int(k) << " twice";
        }
    }
    EXPECT_EQ(keys.size(), 108u);
    EXPECT_EQ(matrix[0], 0);             // Esc at the top left
    // The matrix is stored row by row with 21 columns, so this is row 5, column 13.
    EXPECT_EQ(matrix[5 * 21 + 13], 104); // keypad . ends the bottom row
}

}  // namespace
}  // namespace varkel::sim
