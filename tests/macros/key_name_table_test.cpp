/*
 * Checks a table indexed by Windows virtual-key number, whose rows hold a display name and a key
 * code, and the lookups that lead from a code back to a row or a name. Code 0 marks a row that has
 * a name but no code. Two tests sample both sorts of row, and the last one walks the whole table,
 * because a lookup by code returns one row and so needs codes that are not shared.
 */
#include <gtest/gtest.h>

#include <set>

#include "macros/key_name_table.h"

using namespace varkel;

namespace {

struct Row {
    int vk;
    const char* name;
    uint16_t keyCode;
};

}  // namespace

TEST(KeyNameTable, RowsWithCodes) {
    // Codes identify a row, names do not: 0xDC and 0xE2 carry the same caption but have the codes
    // 0x0031 and 0x0064.
    const Row rows[] = {
        {0x08, "Backspace", 0x002A}, {0x09, "TAB", 0x002B},        {0x0D, "Enter", 0x0028},
        {0x13, "Pause", 0x0048},     {0x1B, "Esc", 0x0029},        {0x20, "Spacebar", 0x002C},
        {0x21, "PageUp", 0x004B},    {0x28, "Down", 0x0051},       {0x2C, "PrintScreen", 0x0046},
        {0x2E, "Delete", 0x004C},    {0x30, "0", 0x0027},          {0x31, "1", 0x001E},
        {0x39, "9", 0x0026},         {0x41, "A", 0x0004},          {0x5A, "Z", 0x001D},
        {0x5B, "L-WIN", 0x00E3},     {0x5D, "Menu", 0x0065},       {0x60, "NPAD 0", 0x0062},
        {0x61, "NPAD 1", 0x0059},    {0x6A, "NPAD *", 0x0055},     {0x6B, "NPAD +", 0x0057},
        {0x6D, "NPAD -", 0x0056},    {0x6E, "NPAD .", 0x0063},     {0x6F, "NPAD /", 0x0054},
        {0x70, "F1", 0x003A},        {0x7B, "F12", 0x0045},        {0x7C, "F13", 0x0068},
        {0x87, "F24", 0x0073},       {0x90, "NumLock", 0x0053},    {0x91, "ScrollLock", 0x0047},
        {0xA0, "L-SHIFT", 0x00E1},   {0xA3, "R-CTRL", 0x00E4},     {0xA5, "R-ALT", 0x00E6},
        {0xA6, "WWW Back", 0x8224},  {0xA9, "WWW Stop", 0x8226},   {0xAB, "WWW Favorites", 0x822A},
        {0xAD, "Mute", 0x80E2},      {0xAE, "Volume-", 0x80EA},    {0xAF, "Volume+", 0x80E9},
        {0xB3, "Play/Pause", 0x80CD}, {0xB4, "E-Mail", 0x818A},    {0xB5, "MediaSelect", 0x8183},
        {0xB6, "MyComputer", 0x8194}, {0xB7, "Calculator", 0x8192}, {0xBA, ";:", 0x0033},
        {0xBF, "/?", 0x0038},        {0xC0, "`~", 0x0035},         {0xDB, "[{", 0x002F},
        {0xDC, "\\|", 0x0031},       {0xDD, "]}", 0x0030},         {0xDE, "'\"", 0x0034},
        {0xE2, "\\|", 0x0064},
    };
    const auto& table = KeyNameTable();
    for (const Row& r : rows) {
        EXPECT_EQ(table[r.vk].name, r.name) << std::hex << r.vk;
        EXPECT_EQ(table[r.vk].keyCode, r.keyCode) << std::hex << r.vk;
        // The way back must land on the row it came from: 0x41 gives 0x0004, and 0x0004 gives 0x41
        // again.
        EXPECT_EQ(KeyNameRowOfCode(r.keyCode), r.vk) << std::hex << r.vk;
    }
}

TEST(KeyNameTable, RowsWithoutCodesCarryWindowsNames) {
    // A number without a Windows name shows its own value, as 0x3A does, so that no row is blank.
    const Row rows[] = {
        {0x00, "0x00", 0},       {0x01, "VK_LBUTTON", 0}, {0x04, "VK_MBUTTON", 0}, {0x07, "0x07", 0},
        {0x0C, "VK_CLEAR", 0},   {0x10, "VK_SHIFT", 0},   {0x11, "VK_CONTROL", 0}, {0x12, "VK_MENU", 0},
        {0x15, "VK_KANA", 0},    {0x3A, "0x3A", 0},       {0x5F, "VK_SLEEP", 0},   {0x6C, "VK_SEPARATOR", 0},
        {0xE5, "VK_PROCESSKEY", 0}, {0xFE, "VK_OEM_CLEAR", 0}, {0xFF, "0xFF", 0},
    };
    const auto& table = KeyNameTable();
    for (const Row& r : rows) {
        EXPECT_EQ(table[r.vk].name, r.name) << std::hex << r.vk;
        EXPECT_EQ(table[r.vk].keyCode, 0) << std::hex << r.vk;
    }
}

TEST(KeyNameTable, EveryCodeOnceAndNoEmptyName) {
    std::set<uint16_t> codes;
    int coded = 0;
    for (const KeyNameRow& row : KeyNameTable()) {
        EXPECT_FALSE(row.name.empty());
        // Rows without a code all hold 0, which the set below would report as a duplicate.
        if (row.keyCode == 0) continue;
        ++coded;
        EXPECT_TRUE(codes.insert(row.keyCode).second) << "shared code " << std::hex << row.keyCode;
    }
    EXPECT_EQ(coded, 134);  // 130 rows of the main table and the four two-character names
    // The keypad Enter has no row but a name.
    EXPECT_FALSE(codes.contains(kKeypadEnterCode));
    // A name can exist without a row: Windows gives both Enter keys the number 0x0D, and that row
    // already holds 0x0028.
    EXPECT_EQ(KeyNameOfCode(0x0058), "NPAD Enter");
    EXPECT_FALSE(KeyNameRowOfCode(0x0058).has_value());
    // 0 means "no code", so it must not match the first row that lacks one. 0x8000 is the consumer
    // mark with usage 0 and has no name either.
    EXPECT_FALSE(KeyNameOfCode(0).has_value());
    EXPECT_FALSE(KeyNameOfCode(0x8000).has_value());
}
