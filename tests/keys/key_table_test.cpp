/*
 * Checks the key table and the LED matrix lookup. A key index leads to its entry in keyToLed,
 * where 0 means absent and other values are a LED code plus one. decodeLedCode splits the code
 * into row and column, keyLedPosition drops positions outside the matrix size, and keyColourOffset
 * narrows them further to 6 rows by 18 columns. A lookup that finds nothing answers with an empty
 * name, -1 or an empty optional, depending on the function.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "keys/key_table.h"

using namespace varkel;

TEST(KeyTable, NamesInTableOrder) {
    const std::pair<int, const char*> samples[] = {
        {0, "KEY_ESC"},           {15, "KEY_PAUSEBREAK"},      {16, "KEY_GRAVE_ACCENT"},
        {29, "KEY_BACKSPACE"},    {50, "KEY_BACK_OBLIQUELINE"}, {58, "KEY_CAPSLOCK"},
        {69, "KEY_QUOTATION_MARK"}, {90, "KEY_NENTER"},         {96, "KEY_FN"},
        {105, "KEY_NONUS_BACK_OBLIQUELINE"}, {106, "KEY_BACK_OBLIQUELINE1"}, {109, "KEY_MUTE"},
    };
    for (const auto& [index, name] : samples) EXPECT_EQ(keyName(index), name) << index;

    std::set<std::string> distinct;
    for (int i = 0; i < kKeyCount; ++i) {
        ASSERT_FALSE(keyName(i).empty()) << i;
        distinct.insert(std::string(keyName(i)));
        // The round trip needs unique names: if two indices shared one, the lookup could return
        // only one of them.
        EXPECT_EQ(keyIndexOfControl(keyName(i)), i);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kKeyCount));
    EXPECT_TRUE(keyName(-1).empty());
    EXPECT_TRUE(keyName(kKeyCount).empty());
}

TEST(KeyTable, ControlNamesMatchExactly) {
    EXPECT_EQ(keyIndexOfControl("KEY_ESC"), 0);
    EXPECT_EQ(keyIndexOfControl("KEY_MUTE"), 109);
    // These differ from a key's name by letter case, a trailing space or a missing end, or are no
    // key's name at all.
    for (const char* other : {"key_esc", "Key_Mute", "KEY_ESC ", "KEY_", "", "LightEffect1"})
        EXPECT_EQ(keyIndexOfControl(other), -1) << other;
}

// The low three bits are the row and the upper five the column: 0x2D is 45 = 5 * 8 + 5, so row 5,
// column 5.
TEST(KeyMatrix, DecodesColumnHighBitsRowLowBits) {
    EXPECT_EQ(decodeLedCode(0x00), (LedPosition{0, 0}));
    EXPECT_EQ(decodeLedCode(0x10), (LedPosition{0, 2}));
    EXPECT_EQ(decodeLedCode(0x2D), (LedPosition{5, 5}));
    EXPECT_EQ(decodeLedCode(0xFD), (LedPosition{5, 31}));
}

TEST(KeyMatrix, KeyPositionFromKeyToLedEntry) {
    struct Case {
        int rows, columns;
        uint8_t entry;
        bool present;
        LedPosition position;
    };
    // Code 0xFE would be row 6, column 31 and so fit an 8 by 32 matrix by size, yet it counts as
    // absent.
    const Case cases[] = {
        {6, 18, 0x00, false, {}},        // no such key
        {6, 18, 0x01, true, {0, 0}},     // code 0
        {1, 1, 0x01, true, {0, 0}},      // smallest matrix
        {0, 18, 0x01, false, {}},        // no rows
        {6, 0, 0x01, false, {}},         // no columns
        {6, 18, 0x11, true, {0, 2}},     // code 0x10
        {8, 32, 0xFF, false, {}},        // code 0xFE
        {8, 32, 0x00, false, {}},
        {8, 32, 0xFE, true, {5, 31}},    // code 0xFD is still valid
        {3, 18, 0x04, false, {}},        // code 3: row 3 is not below 3 rows
        {3, 18, 0x03, true, {2, 0}},
        {6, 2, 0x11, false, {}},         // column 2 is not below 2 columns
        {6, 3, 0x11, true, {0, 2}},
    };
    for (const Case& c : cases) {
        KeyMatrix m;
        // The size fields are written directly, so the lookup meets them without the clamping of
        // setLedSize.
        m.ledRows = c.rows;
        m.ledColumns = c.columns;
        m.keyToLed[7] = c.entry;
        const auto p = m.keyLedPosition(7);
        EXPECT_EQ(p.has_value(), c.present) << "entry " << int(c.entry) << " in " << c.rows << "x" << c.columns;
        if (p && c.present) {
            EXPECT_EQ(*p, c.position) << int(c.entry);
        }
    }
}

TEST(KeyMatrix, OnlyKeysOfTheTableAreLookedUp) {
    KeyMatrix m;
    m.setLedSize(6, 18);
    // Every byte now holds code 0, which fits the matrix, so only the key index can make a lookup
    // fail.
    m.keyToLed.fill(1);
    EXPECT_TRUE(m.keyLedPosition(109).has_value());
    EXPECT_FALSE(m.keyLedPosition(110).has_value());  // bytes 110..255 are ignored
    EXPECT_FALSE(m.keyLedPosition(-1).has_value());
    EXPECT_EQ(m.keyColourOffset(110), -1);
}

TEST(KeyMatrix, ColourOffsetOnlyInsideSixByEighteen) {
    KeyMatrix m;
    // At 8 by 32 the matrix accepts rows 6 and 7 and columns 18 to 31, so each -1 below comes from
    // the 6 by 18 limit alone.
    m.setLedSize(8, 32);
    struct Case {
        uint8_t code;
        int offset;
    };
    const Case cases[] = {
        {0x00, 0},                       // row 0, column 0
        {0x11, 1 * 18 + 2},              // row 1, column 2
        {17 * 8 + 5, 5 * 18 + 17},       // last place of a plane: 107
        {0x06, -1},                      // row 6
        {0x07, -1},                      // row 7
        {18 * 8, -1},                    // column 18
        {31 * 8 + 5, -1},                // column 31
    };
    for (const Case& c : cases) {
        // Code 0x11 is stored as 0x12 and read back as row 1, column 2, which gives offset 20.
        m.keyToLed[3] = static_cast<uint8_t>(c.code + 1);
        EXPECT_EQ(m.keyColourOffset(3), c.offset) << "code " << int(c.code);
    }
}

TEST(KeyMatrix, SizeIsClampedAndClearMakesEveryKeyAbsent) {
    KeyMatrix m;
    // Three row bits and five column bits can name at most 8 rows and 32 columns, the limits that
    // 10 and 40 are cut to.
    m.setLedSize(10, 40);
    EXPECT_EQ(m.ledRows, 8);
    EXPECT_EQ(m.ledColumns, 32);
    m.keyToLed.fill(1);
    m.clear();
    EXPECT_EQ(m.ledRows, 0);
    EXPECT_EQ(m.ledColumns, 0);
    for (int i = 0; i < kKeyCount; ++i) EXPECT_EQ(m.keyColourOffset(i), -1);
}
