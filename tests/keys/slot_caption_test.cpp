/*
 * Checks the text shown for a mouse or keyboard slot and the UTF-16 to UTF-8 conversion. Each slot
 * test fills a function block, and where needed the macro name, launch path or string stored for
 * the same slot number, then reads the caption in English. Macros, shortcuts, repeated keys,
 * clicks, launches and strings show their own content; where a macro, shortcut, launch or string
 * has none to show, the function's name appears instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/language_tables.h"
#include "keys/function_catalogue.h"
#include "keys/slot_caption.h"
#include "keys/utf16_text.h"
#include "profiles/profile_record.h"

using namespace varkel;

namespace {

struct SlotCaptionTest : ::testing::Test {
    ProfileRecord record;
    Localisation english;

    void SetUp() override {
        // The tests start from the factory record, which some of them read without setting a block
        // first.
        ResetRecord(record, 0);
        english.setting = 0;
        english.ChooseLanguage(Language::English);
    }

    FunctionBlock& block(int slot) { return record.slots[slot].block; }
    // Replaces the whole block, so no event of an earlier case survives, but leaves the slot's
    // header and its name alone. The words must fit both the events array and the 8-bit count.
    void setBlock(int slot, uint8_t type, uint8_t code, std::vector<uint16_t> words) {
        FunctionBlock& b = block(slot);
        b = FunctionBlock{};
        b.functionType = type;
        b.functionCode = code;
        b.eventCount = static_cast<uint8_t>(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) b.events[i].set(words[i]);
    }
    std::string caption(int slot) { return slotCaption(record, slot, english); }
};

}  // namespace

TEST_F(SlotCaptionTest, FunctionCodeNamesTheFunction) {
    EXPECT_EQ(caption(0), "www Home");  // factory P1
    EXPECT_EQ(caption(3), "Calculator");
    setBlock(1, 5, 27, {0x10E2});
    EXPECT_EQ(caption(1), "Mute");
    setBlock(1, 7, 77, {});
    EXPECT_EQ(caption(1), "Button off");
    setBlock(1, 5, 0, {0x10E2});
    EXPECT_EQ(caption(1), english.LanguageText(0));  // code 0 is taken as it is
    // Slots run from 0 to 3; a number outside gives an empty caption.
    EXPECT_EQ(caption(4), "");
    EXPECT_EQ(caption(-1), "");
}

TEST_F(SlotCaptionTest, MacroShowsItsName) {
    setBlock(2, 8, 63, {0x0004, 0x4004});  // the code is not what names a macro
    record.slots[2].header.name.setText(u"Boss fight");
    EXPECT_EQ(caption(2), "Boss fight");
    // 0x88 is type 8 with bit 0x80 added, so the type has to be recognised with that bit set as
    // well.
    block(2).functionType = 0x88;  // repeats until pressed again
    EXPECT_EQ(caption(2), "Boss fight");
    record.slots[2].header.name.setText(u"Überfall Ω");
    EXPECT_EQ(caption(2), "Überfall Ω");
    record.slots[2].header.name.setText(u"");
    block(2).functionCode = 7;
    EXPECT_EQ(caption(2), "Assign Macro");  // a nameless macro does not go blank
}

TEST_F(SlotCaptionTest, ShortcutJoinsModifiersAndKey) {
    struct Case {
        std::vector<uint16_t> words;
        const char* caption;
    };
    // The first four words are the places of Ctrl, Shift, Alt and Win, and the fifth is the key.
    // In the first case words 0, 2 and 4 are set, giving Ctrl, Alt and A; zero words are skipped
    // without leaving a stray plus sign.
    const Case cases[] = {
        {{0x0100, 0, 0x0400, 0, 0x0004}, "Ctrl+Alt+A"},
        {{0x0100, 0x0200, 0x0400, 0x0800, 0x003A}, "Ctrl+Shift+Alt+Win+F1"},
        {{0, 0, 0, 0, 0x0029}, "Esc"},
        {{0, 0x0200, 0, 0, 0x0058}, "Shift+NPAD Enter"},
        {{0, 0, 0, 0x0800, 0x10E9}, "Win+Volume+"},
        {{0x0100, 0x0200, 0, 0, 0}, "Ctrl+Shift"},
        {{}, "Single Key"},  // nothing to show: the function's name
    };
    for (const Case& c : cases) {
        setBlock(1, 3, 19, c.words);
        EXPECT_EQ(caption(1), c.caption);
    }
}

TEST_F(SlotCaptionTest, RepeatedKeyShowsTheKey) {
    // The key is named by the first word; the pauses and the repeated word with 0x4000 added do
    // not show.
    setBlock(0, 4, 17, {0x002C, 0xC014, 0x402C, 0xC014});
    EXPECT_EQ(caption(0), "Spacebar");
    setBlock(0, 4, 17, {0x0035, 0xC014, 0x4035, 0xC014});
    EXPECT_EQ(caption(0), "`~");
}

TEST_F(SlotCaptionTest, RepeatedClickNamesTheButton) {
    struct Case {
        uint16_t first;
        const char* caption;
    };
    // 0x2010 is none of the three named buttons and falls back to the left one.
    const Case cases[] = {{0x2001, "LB Click"}, {0x2002, "RB Click"}, {0x2004, "MB Click"}, {0x2010, "LB Click"}};
    for (const Case& c : cases) {
        // The cast is required: the | yields an int, which a braced list of uint16_t would refuse
        // to narrow.
        setBlock(3, 2, 18, {c.first, 0xC014, static_cast<uint16_t>(c.first | 0x4000), 0xC014});
        EXPECT_EQ(caption(3), c.caption) << std::hex << c.first;
    }
}

TEST_F(SlotCaptionTest, LaunchShowsTheFileName) {
    setBlock(1, 9, 76, {0x3081});
    EXPECT_EQ(caption(1), "Launch Program");
    // The file name is what follows the last backslash, slash or colon. A path ending in a
    // separator leaves nothing, so the function's name is shown.
    const std::pair<const char16_t*, const char*> paths[] = {
        {u"C:\\Games\\Quest\\quest.exe", "quest.exe"},
        {u"D:tool.exe", "tool.exe"},
        {u"/usr/games/quest", "quest"},
        {u"C:\\Games\\", "Launch Program"},
        {u"run.sh", "run.sh"},
    };
    for (const auto& [path, expected] : paths) {
        record.launchPaths[1].setText(path);
        EXPECT_EQ(caption(1), expected);
    }
    // A full field ends at unit 520 whatever the last unit holds.
    std::u16string longName(520, u'a');
    record.launchPaths[1].setText(longName);
    // The 520 letters fill units 0 to 519. Putting a letter in the next unit shows that reading
    // stops by count and not only at a zero.
    record.launchPaths[1].units[520].set(u'b');
    EXPECT_EQ(caption(1), std::string(520, 'a'));
}

TEST_F(SlotCaptionTest, SendStringShowsTheText) {
    // Launching a program also uses type 9, so the type alone cannot decide which text is shown.
    setBlock(2, 9, 101, {0x30C2});
    EXPECT_EQ(caption(2), "Assign a string");
    record.sendStrings[2].setText(u"gg wp \u4F60\u597D");
    EXPECT_EQ(caption(2), "gg wp \xE4\xBD\xA0\xE5\xA5\xBD");
}

TEST_F(SlotCaptionTest, MenuCaptions) {
    EXPECT_EQ(entryCaption(*findFunctionEntry("MacroManagement"), english), "Macro manager");
    EXPECT_EQ(entryCaption(*findFunctionEntry("MacroSelect"), english), "Select a macro");
    EXPECT_EQ(entryCaption(*findFunctionEntry("TiltRight"), english), "Tilt wheel Right click");
    EXPECT_EQ(subMenuCaption(functionSubMenus()[2], english), english.LanguageText(72));
}

TEST(Utf16Text, ConvertsSurrogatePairsAndReplacesLoneHalves) {
    EXPECT_EQ(utf16ToUtf8(u"A\u00E9\u4F60"), "A\xC3\xA9\xE4\xBD\xA0");
    EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'x', static_cast<char16_t>(0xD800), u'y', static_cast<char16_t>(0xDC00), 0};
    EXPECT_EQ(utf16ToUtf8(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}
