/*
 * Pins the function catalogue: the bytes of its templates, the order and captions of its menu, and
 * the way a stored block is traced back to a template. Expected blocks are built as raw bytes by
 * blockBytes; bytesOf and blockFrom convert between such bytes and a FunctionBlock, so the tests
 * check the memory layout as well as the values. Lookup by name leads to the template tests,
 * lookup by content to the matching tests, and restoreFunctionCode is then tested on blocks whose
 * code is zero, already right, or wrong.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "keys/function_catalogue.h"

using namespace varkel;

namespace {

// The 254 bytes of a block: four header bytes, then the event words
// little-endian, zero after the listed words.
std::array<uint8_t, 254> blockBytes(uint8_t type, uint8_t code, uint8_t repeat, uint8_t count,
                                    std::vector<uint16_t> words) {
    std::array<uint8_t, 254> b{};
    b[0] = type;
    b[1] = code;
    b[2] = repeat;
    b[3] = count;
    // Each word takes two bytes after the four of the header, so at most (254 - 4) / 2 = 125 words
    // fit. The word 0x1192 puts 0x92 into b[4] and 0x11 into b[5].
    for (std::size_t i = 0; i < words.size(); ++i) {
        b[4 + 2 * i] = static_cast<uint8_t>(words[i]);
        b[5 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    }
    return b;
}

std::array<uint8_t, 254> bytesOf(const FunctionBlock& block) {
    std::array<uint8_t, 254> b;
    std::memcpy(b.data(), &block, b.size());
    return b;
}

const FunctionBlock& templateOf(const char* name) {
    const FunctionEntry* e = findFunctionEntry(name);
    EXPECT_NE(e, nullptr) << name;
    // Returns the catalogue's own block and not a copy, so tests can compare addresses to see
    // whether two entries share a template.
    return *e->functionTemplate;
}

FunctionBlock blockFrom(const std::array<uint8_t, 254>& bytes) {
    FunctionBlock b;
    std::memcpy(&b, bytes.data(), bytes.size());
    return b;
}

}  // namespace

TEST(FunctionCatalogue, TemplatesAreCompleteBlocks) {
    struct Case {
        const char* entry;
        std::array<uint8_t, 254> bytes;
    };
    // The arguments are type, code, repeat and count, then the words. The count is given apart
    // from the words because the two can differ: HotKey has a count of 0 and still holds one word.
    const Case cases[] = {
        {"Calculator", blockBytes(7, 63, 0, 1, {0x1192})},
        {"AssignString", blockBytes(9, 101, 1, 1, {0x30C0})},
        {"AssignLaunch", blockBytes(9, 76, 1, 1, {0x3080})},
        {"Desktop", blockBytes(7, 52, 0, 2, {0x0800, 0x0007})},
        {"Search", blockBytes(7, 49, 0, 2, {0x0100, 0x0009})},
        {"Max", blockBytes(7, 50, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B})},
        {"MouseBtnLDBClick", blockBytes(0, 16, 2, 4, {0x2001, 0xC014, 0x6001, 0xC014})},
        {"ScrollDown", blockBytes(0, 60, 1, 1, {0x2F00})},
        {"KeyDisabled", blockBytes(7, 77, 1, 0, {})},
        {"OpenDriver", blockBytes(9, 71, 1, 1, {0x30F0})},
        // Blocks a dialog fills hold an uncounted 10 ms delay.
        {"MacroManagement", blockBytes(8, 7, 1, 0, {0xC00A})},
        {"MacroSelect", blockBytes(8, 7, 1, 0, {0xC00A})},
        {"KeyboardRepeat", blockBytes(4, 17, 0, 0, {0xC00A})},
        {"MouseBtnRepeat", blockBytes(2, 18, 0, 0, {0xC00A})},
        {"HotKey", blockBytes(3, 19, 0, 0, {0xC00A})},
    };
    // All 254 bytes are compared, so uncounted words and the zeros after them are part of what is
    // pinned.
    for (const Case& c : cases) EXPECT_EQ(bytesOf(templateOf(c.entry)), c.bytes) << c.entry;
    EXPECT_EQ(&templateOf("MacroSelect"), &templateOf("MacroManagement"));
}

TEST(FunctionCatalogue, MenuOrderParentsVisibilityAndCaptionRows) {
    const auto entries = functionEntries();
    // Fatal on a mismatch, because entries[64] below needs all 65 entries.
    ASSERT_EQ(entries.size(), 65u);
    EXPECT_EQ(entries[0].name, "MacroSelect");
    EXPECT_EQ(entries[1].name, "MacroManagement");
    EXPECT_EQ(entries[2].name, "AssignString");
    EXPECT_EQ(entries[64].name, "OpenDriver");

    std::set<std::string> names;
    std::set<const FunctionBlock*> distinct;
    std::set<std::string> subMenuNames;
    // Collected first so that each entry's parent can be checked against it; an entry with an
    // empty parent belongs to no submenu.
    for (const FunctionSubMenu& m : functionSubMenus()) subMenuNames.insert(std::string(m.name));
    for (const FunctionEntry& e : entries) {
        names.insert(std::string(e.name));
        distinct.insert(e.functionTemplate);
        if (!e.parent.empty()) {
            EXPECT_TRUE(subMenuNames.count(std::string(e.parent))) << e.name;
        }
        // Elsewhere the caption row equals the function code. The two macro entries share one
        // template with code 7, so they need rows of their own, 55 and 54.
        if (e.name != "MacroSelect" && e.name != "MacroManagement") {
            EXPECT_EQ(e.captionRow, e.functionTemplate->functionCode) << e.name;
        }
    }
    EXPECT_EQ(names.size(), 65u);
    // One fewer than the names, since MacroSelect and MacroManagement point to the same block.
    EXPECT_EQ(distinct.size(), 64u);

    EXPECT_EQ(findFunctionEntry("MacroManagement")->captionRow, 54);
    EXPECT_EQ(findFunctionEntry("MacroSelect")->captionRow, 55);
    EXPECT_EQ(findFunctionEntry("Mute")->parent, "MultiMedia");
    EXPECT_EQ(findFunctionEntry("DpiInc")->parent, "Dpi");
    EXPECT_TRUE(findFunctionEntry("HotKey")->parent.empty());
    // Entries that are not shown can still be found by name.
    EXPECT_FALSE(findFunctionEntry("Execute")->shown);
    EXPECT_TRUE(findFunctionEntry("Calculator")->shown);
    EXPECT_FALSE(findFunctionEntry("MacroSelect")->shown);
    EXPECT_EQ(findFunctionEntry("Nope"), nullptr);

    struct MenuCase {
        const char* name;
        bool shown;
        int row;
    };
    const MenuCase menus[] = {{"Macro", false, 7},    {"MultiMedia", true, 8}, {"Profile", false, 72},
                              {"Dpi", false, 9},      {"ReportRate", false, 10}, {"Window", true, 12},
                              {"Editor", true, 11}};
    // Fatal on a mismatch, so the loop below cannot index past the end of the shorter list.
    ASSERT_EQ(functionSubMenus().size(), std::size(menus));
    for (std::size_t i = 0; i < std::size(menus); ++i) {
        EXPECT_EQ(functionSubMenus()[i].name, menus[i].name);
        EXPECT_EQ(functionSubMenus()[i].shown, menus[i].shown) << menus[i].name;
        EXPECT_EQ(functionSubMenus()[i].captionRow, menus[i].row) << menus[i].name;
    }
}

TEST(FunctionCatalogue, FindsFirstMatchingTemplateInMenuOrder) {
    struct Case {
        const char* what;
        std::array<uint8_t, 254> bytes;
        int expectedCode;  // -1: no match
    };
    // A match needs the same type without bit 7, the same repeat, the same count and the same
    // counted words. In the first case 0x88 without bit 7 is 8, and with a count of 0 the word
    // 0x1234 is ignored, which leaves the macro template with code 7. A launch word of 0x3081
    // finds nothing, because the template holds 0x3080, the word of slot 0.
    const Case cases[] = {
        // Type bit 7, code and the uncounted slot do not take part.
        {"macro without events", blockBytes(0x88, 0, 1, 0, {0x1234}), 7},
        {"mute", blockBytes(5, 0, 0, 1, {0x10E2}), 27},
        {"hidden entry", blockBytes(9, 0, 1, 1, {0x3004}), 30},
        {"hidden window entry", blockBytes(7, 0, 1, 5, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400}), 48},
        {"words past the count ignored", blockBytes(7, 99, 0, 1, {0x1192, 0xFFFF, 0x1234}), 63},
        {"button off", blockBytes(7, 0, 1, 0, {}), 77},
        {"button off without repeat", blockBytes(7, 0, 0, 0, {}), -1},
        {"other type", blockBytes(6, 0, 0, 1, {0x1192}), -1},
        {"other repeat", blockBytes(5, 0, 1, 1, {0x10E2}), -1},
        {"one word differs", blockBytes(7, 0, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401C}), -1},
        {"launch of another slot", blockBytes(9, 0, 1, 1, {0x3081}), -1},
        {"recorded macro", blockBytes(8, 7, 1, 2, {0x0004, 0x4004}), -1},
    };
    for (const Case& c : cases) {
        // The block passed in is a temporary; the result points into the catalogue and stays valid
        // after it is gone.
        const FunctionBlock* t = findFunctionTemplate(blockFrom(c.bytes));
        if (c.expectedCode < 0) {
            EXPECT_EQ(t, nullptr) << c.what;
        } else {
            // Fatal when nothing was found, since the next line reads through the pointer.
            ASSERT_NE(t, nullptr) << c.what;
            EXPECT_EQ(t->functionCode, c.expectedCode) << c.what;
        }
    }
    // Several entries share the macro template; the first in the menu wins.
    EXPECT_EQ(findFunctionTemplate(blockFrom(blockBytes(8, 0, 1, 0, {}))), &templateOf("MacroSelect"));
}

// A code of 0 counts as missing. Only then is the block matched against the templates, and the
// return value tells whether a code was written.
TEST(FunctionCatalogue, RestoresOnlyMissingCodes) {
    FunctionBlock mute = blockFrom(blockBytes(5, 0, 0, 1, {0x10E2}));
    EXPECT_TRUE(restoreFunctionCode(mute));
    // Only the second byte changes, from 0 to 27; type, repeat, count and words stay as they were.
    EXPECT_EQ(bytesOf(mute), blockBytes(5, 27, 0, 1, {0x10E2}));

    // The code is already right, so the result is false although a template matches: true means
    // changed, not recognised.
    FunctionBlock already = blockFrom(blockBytes(5, 27, 0, 1, {0x10E2}));
    EXPECT_FALSE(restoreFunctionCode(already));
    EXPECT_EQ(bytesOf(already), blockBytes(5, 27, 0, 1, {0x10E2}));

    // A wrong code is never replaced, even when a template matches.
    FunctionBlock wrong = blockFrom(blockBytes(5, 63, 0, 1, {0x10E2}));
    EXPECT_FALSE(restoreFunctionCode(wrong));
    EXPECT_EQ(wrong.functionCode, 63);

    FunctionBlock off = blockFrom(blockBytes(7, 0, 1, 0, {}));
    // A block without events can be recognised too: type 7, repeat 1 and count 0 are those of
    // KeyDisabled, whose code is 77.
    EXPECT_TRUE(restoreFunctionCode(off));
    EXPECT_EQ(off.functionCode, 77);

    // With repeat 0 no template matches, so the code stays 0. The bytes are kept in a variable to
    // show that a failed search leaves the whole block untouched.
    const auto noRepeat = blockBytes(7, 0, 0, 0, {});
    FunctionBlock unmatched = blockFrom(noRepeat);
    EXPECT_FALSE(restoreFunctionCode(unmatched));
    EXPECT_EQ(bytesOf(unmatched), noRepeat);
}
