/*
 * Exercises the macro table in memory: finding, adding, storing, renaming, deleting and selecting
 * macros. These calls share workingRecord, an editable copy that stands beside the stored rows.
 * Selecting fills it, storing and renaming write the whole of it into a row, and adding a macro or
 * deleting a row replaces it. A caller must therefore select a row before renaming it if the row's
 * other contents are to stay. The fixture starts each table from a real file in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "macro_test_support.h"
#include "macros/macro_table.h"

using namespace varkel;
using namespace varkel::test;

namespace {

// Compares whole records, so it also sees differences in event words beyond the count and in name
// units after the terminator.
bool SameBytes(const FunctionRecord& a, const FunctionRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A table loaded from a file holding `macros`.
class TableTest : public ::testing::Test {
protected:
    MacroTable& Load(std::initializer_list<FunctionRecord> macros) {
        WriteBytes(MacroFilePath(folder_.path()), Bytes(FileImage(macros)));
        table_ = std::make_unique<MacroTable>(MacroFilePath(folder_.path()));
        EXPECT_EQ(table_->loadMacroFile(true), MacroFileProblem::None);
        return *table_;
    }
    // Builds the macros through the table itself: addMacro resets the working record, and
    // renameMacro stores it in the new row under the name. Each call replaces table_, so a
    // reference returned by an earlier call is no longer valid.
    MacroTable& LoadNamed(std::initializer_list<std::u16string_view> names) {
        WriteBytes(MacroFilePath(folder_.path()), Bytes(FileImage({})));
        table_ = std::make_unique<MacroTable>(MacroFilePath(folder_.path()));
        table_->loadMacroFile(true);
        for (const auto n : names) {
            const int i = table_->addMacro();
            EXPECT_TRUE(table_->renameMacro(i, n));
        }
        return *table_;
    }

    // Declared before table_, so it is destroyed after it and the folder outlives the table that
    // uses it.
    TempFolder folder_;
    std::unique_ptr<MacroTable> table_;
};

}  // namespace

TEST_F(TableTest, FindByNameIsExactAndCaseSensitive) {
    MacroTable& t = LoadNamed({u"Copy-00000", u"Fire", u"Fire"});
    // Rows 1 and 2 have the same name, and the lower index wins.
    EXPECT_EQ(t.findMacroByName(u"Fire"), 1);
    EXPECT_EQ(t.findMacroByName(u"Copy-00000"), 0);
    EXPECT_EQ(t.findMacroByName(u"copy-00000"), -1);
    EXPECT_EQ(t.findMacroByName(u"Fir"), -1);
    EXPECT_EQ(t.findMacroByName(u"Fire "), -1);
    EXPECT_EQ(t.findMacroByName(u""), -1);
}

TEST_F(TableTest, FindByNameSeesOnlyTheMacros) {
    MacroTable& t = LoadNamed({u"Fire", u"Jump"});
    EXPECT_EQ(t.deleteMacro(1, 1), 0);  // "Jump"'s bytes stay behind record 0
    // A search through all 100 slots instead of the first count() would still find the name in
    // slot 1.
    EXPECT_EQ(t.findMacroByName(u"Jump"), -1);
}

TEST_F(TableTest, FindByEventsComparesCountedWordsOnly) {
    FunctionRecord fire = Macro(u"Fire", {0x0004, 0xC014, 0x4004});
    FunctionRecord jump = Macro(u"Jump", {0x002C, 0x402C});
    MacroTable& t = Load({jump, fire});

    FunctionBlock probe = fire.block;
    probe.functionType = 0x88;  // loop flag, repeat and code differ
    probe.repeat = 0;
    probe.functionCode = 3;
    probe.events[3].set(0x1234);  // beyond the count: not significant
    // The count and the three counted words match row 1, and the fields changed above play no part
    // in the comparison.
    EXPECT_EQ(t.findMacroByEvents(probe), 1);

    FunctionBlock shorter = probe;
    shorter.eventCount = 2;
    // The two words left are the first two of "Fire", so a search that ignored the count of the
    // stored macro would wrongly return 1.
    EXPECT_EQ(t.findMacroByEvents(shorter), -1);
    FunctionBlock otherWord = probe;
    otherWord.events[2].set(0x4005);
    EXPECT_EQ(t.findMacroByEvents(otherWord), -1);
    FunctionBlock damaged = probe;
    damaged.eventCount = 200;  // never read past the block
    EXPECT_EQ(t.findMacroByEvents(damaged), -1);

    // An empty macro matches a block with no events.
    FunctionBlock none = MacroTemplate();
    // The template has a delay word in its first event slot, but its count is 0. Neither loaded
    // macro is empty, so nothing matches until one is added.
    EXPECT_EQ(t.findMacroByEvents(none), -1);
    t.addMacro();
    EXPECT_EQ(t.findMacroByEvents(none), 2);
}

TEST_F(TableTest, AddAppendsTheDefaultRecordUpToHundred) {
    MacroTable& t = LoadNamed({u"Fire"});
    // This mark would turn up in the comparison of the working record below if addMacro did not
    // reset it.
    t.workingRecord.header.loopUntilPress = 1;
    EXPECT_EQ(t.addMacro(), 1);
    EXPECT_EQ(t.count(), 2);
    EXPECT_TRUE(SameBytes(t.record(1), DefaultMacroRecord()));
    EXPECT_TRUE(SameBytes(t.workingRecord, DefaultMacroRecord()));
    EXPECT_EQ(t.name(0), u"Fire");

    for (int i = 2; i < kMaxMacros; ++i) ASSERT_EQ(t.addMacro(), i);
    const MacroFileImage before = t.image();
    // Rows 0 to 99 are taken, so the add is refused with -1 and must leave no trace in the table.
    EXPECT_EQ(t.addMacro(), -1);
    EXPECT_EQ(Bytes(t.image()), Bytes(before));
}

TEST_F(TableTest, StoreCopiesTheWorkingRecordIntoValidRows) {
    MacroTable& t = LoadNamed({u"Fire"});
    t.workingRecord = Macro(u"Other", {0x0005});
    EXPECT_FALSE(t.storeMacro(-1));
    // Index 1 equals count(). The slot exists in the array but is no macro, and storing must not
    // create one.
    EXPECT_FALSE(t.storeMacro(1));
    EXPECT_EQ(t.name(0), u"Fire");
    EXPECT_TRUE(t.storeMacro(0));
    EXPECT_TRUE(SameBytes(t.record(0), t.workingRecord));
}

TEST_F(TableTest, RenameKeepsFifteenCharactersAndRefusesEmptyNames) {
    MacroTable& t = LoadNamed({u"Fire"});
    // Renaming writes the whole working record into the row, so the row is loaded into it first.
    t.selectWorkingRecord(0);
    // The 20 letters are cut after "O", the fifteenth, because unit 15 is kept for the terminator.
    EXPECT_TRUE(t.renameMacro(0, u"ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(t.name(0), u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(t.record(0).header.name.units[15].get(), 0);

    const FunctionRecord before = t.record(0);
    EXPECT_FALSE(t.renameMacro(0, u""));
    EXPECT_FALSE(t.renameMacro(1, u"Jump"));
    EXPECT_FALSE(t.renameMacro(-1, u"Jump"));
    EXPECT_TRUE(SameBytes(t.record(0), before));

    // A shorter name clears the rest of the old one.
    EXPECT_TRUE(t.renameMacro(0, u"Jo"));
    for (int i = 2; i < 16; ++i) EXPECT_EQ(t.record(0).header.name.units[i].get(), 0) << i;
}

TEST_F(TableTest, RenameNeverKeepsHalfASurrogatePair) {
    MacroTable& t = LoadNamed({u"Fire"});
    std::u16string name(14, u'a');
    name += u"\U0001F600";  // a pair at units 14 and 15
    // A plain cut to 15 units would keep unit 14, the first half of the pair, without its partner.
    // The name therefore ends at 14 units.
    EXPECT_TRUE(t.renameMacro(0, name));
    EXPECT_EQ(t.name(0), std::u16string(14, u'a'));
}

TEST_F(TableTest, RenameStoresTheWholeWorkingRecord) {
    MacroTable& t = LoadNamed({u"Fire"});
    t.workingRecord.block = Macro(u"", {0x0004, 0x4004}).block;
    t.workingRecord.header.loopUntilRelease = 1;
    ASSERT_TRUE(t.renameMacro(0, u"Jump"));
    // The new name must also reach the working record. Setting it in the row alone would leave the
    // two different.
    EXPECT_TRUE(SameBytes(t.record(0), t.workingRecord));
    EXPECT_EQ(t.record(0).block.eventCount, 2);
}

TEST_F(TableTest, FirstFreeName) {
    MacroTable& t = LoadNamed({});
    EXPECT_EQ(t.firstFreeName("Copy-%05d"), u"Copy-00000");
    EXPECT_EQ(t.firstFreeName("[%05d]"), u"[00000]");

    // This call replaces the table that t refers to, so the lines below go through table_ instead.
    LoadNamed({u"Copy-00000", u"Copy-00001", u"[00001]", u"copy-00002"});
    // Numbers are tried upwards from 0. 0 and 1 are taken, while "copy-00002" does not block 2
    // because names are compared with case.
    EXPECT_EQ(table_->firstFreeName("Copy-%05d"), u"Copy-00002");
    EXPECT_EQ(table_->firstFreeName("[%05d]"), u"[00000]");
    // As in printf, the doubled percent sign stands for one literal sign and does not count as a
    // second number.
    EXPECT_EQ(table_->firstFreeName("%d%%"), u"0%");

    // Patterns that do not hold exactly one number give nothing.
    EXPECT_EQ(table_->firstFreeName("Copy"), std::nullopt);
    EXPECT_EQ(table_->firstFreeName("%s"), std::nullopt);
    EXPECT_EQ(table_->firstFreeName("%d-%d"), std::nullopt);
    EXPECT_EQ(table_->firstFreeName("Copy-%05"), std::nullopt);
}

TEST_F(TableTest, FirstFreeNameFailsWhenAllHundredAreTaken) {
    MacroTable& t = LoadNamed({});
    // Stops at 99 macros, numbered 0 to 98, so that one row is still free for the last name.
    for (int j = 0; j < 99; ++j) {
        const auto name = t.firstFreeName("Copy-%05d");
        ASSERT_TRUE(name.has_value());
        t.renameMacro(t.addMacro(), *name);
    }
    EXPECT_EQ(t.firstFreeName("Copy-%05d"), u"Copy-00099");
    EXPECT_EQ(t.name(98), u"Copy-00098");
    // Free the first name and the search finds it again.
    t.renameMacro(0, u"Fire");
    EXPECT_EQ(t.firstFreeName("Copy-%05d"), u"Copy-00000");
    t.renameMacro(0, u"Copy-00000");
    t.renameMacro(t.addMacro(), u"Copy-00099");
    EXPECT_EQ(t.count(), 100);
    // The search ends at 99 and does not go on to "Copy-00100". The other pattern on the next line
    // is unaffected, since none of its names are in use.
    EXPECT_EQ(t.firstFreeName("Copy-%05d"), std::nullopt);
    EXPECT_EQ(t.firstFreeName("[%05d]"), u"[00000]");
}

TEST_F(TableTest, DeleteChoosesTheRowToSelect) {
    const struct {
        const char* what;
        int remove;
        int selected;
        int expectSelected;
        std::vector<std::u16string> expectNames;
    } cases[] = {
        {"selected middle row: its follower", 1, 1, 1, {u"A", u"C", u"D"}},
        {"selected first row", 0, 0, 0, {u"B", u"C", u"D"}},
        {"selected last row: the new last row", 3, 3, 2, {u"A", u"B", u"C"}},
        {"another row: the selected position stays", 0, 2, 2, {u"B", u"C", u"D"}},
        {"no selection stays none", 2, -1, -1, {u"A", u"B", u"D"}},
        {"invalid index changes nothing", 4, 2, 2, {u"A", u"B", u"C", u"D"}},
        {"negative index changes nothing", -1, 1, 1, {u"A", u"B", u"C", u"D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MacroTable& t = LoadNamed({u"A", u"B", u"C", u"D"});
        // The selection is a position, not a macro: removing row 0 while row 2 is selected returns
        // 2, which held "C" before and holds "D" afterwards.
        EXPECT_EQ(t.deleteMacro(c.remove, c.selected), c.expectSelected);
        EXPECT_EQ(t.names(), c.expectNames);
        // A deletion loads the newly selected macro into the working record.
        if (c.remove >= 0 && c.remove < 4 && c.expectSelected >= 0) {
            // The working record must follow the macro now at the returned position, or a later
            // store would write the old contents into that row.
            EXPECT_EQ(t.workingRecord.header.name.text(), c.expectNames[c.expectSelected]);
        }
    }
}

TEST_F(TableTest, DeletingMovesRecordsAndCarriesTheLastSlot) {
    MacroTable& t = Load({Macro(u"A", {0x0004}), Macro(u"B", {0x0005}), Macro(u"C", {0x0006})});
    // Copies taken before the delete, because the rows themselves are about to move.
    const FunctionRecord b = t.record(1);
    const FunctionRecord c = t.record(2);
    // "B" and "C" each move down one slot, so the slots hold B, C, C while the count drops to 2.
    t.deleteMacro(0, 0);
    EXPECT_EQ(t.count(), 2);
    EXPECT_TRUE(SameBytes(t.record(0), b));
    EXPECT_TRUE(SameBytes(t.record(1), c));
    // Record 2 is no macro any more; its bytes are carried along as they were.
    EXPECT_TRUE(SameBytes(t.image().records[2], c));
}

TEST_F(TableTest, DeletingTheOnlyRowLeavesNoSelectionAndTheDefaultRecord) {
    MacroTable& t = LoadNamed({u"Only"});
    t.selectWorkingRecord(0);
    // With no row left to select, the loop settings are not kept as they are on a selection, so
    // this flag must be gone after the delete.
    t.workingRecord.header.loopUntilPress = 1;
    EXPECT_EQ(t.deleteMacro(0, 0), -1);
    EXPECT_EQ(t.count(), 0);
    EXPECT_TRUE(SameBytes(t.workingRecord, DefaultMacroRecord()));
}

TEST_F(TableTest, SelectingKeepsTheEditorsLoopMode) {
    FunctionRecord fire = Macro(u"Fire", {0x0004, 0x4004});
    fire.header.repeatCount = 7;
    fire.header.fixedDelay.set(300);
    MacroTable& t = Load({fire});

    // These values differ from the stored macro, whose loopTimes is 1, so a selection that copied
    // the record whole would fail the checks below.
    t.workingRecord.header.loopTimes = 0;
    t.workingRecord.header.loopUntilPress = 0;
    t.workingRecord.header.loopUntilRelease = 1;
    // Takes name, repeat count, delay and events from the row but leaves the loop mode set above
    // in place.
    t.selectWorkingRecord(0);
    EXPECT_EQ(t.workingRecord.header.name.text(), u"Fire");
    EXPECT_EQ(t.workingRecord.header.repeatCount, 7);
    EXPECT_EQ(t.workingRecord.header.fixedDelay.get(), 300);
    EXPECT_EQ(t.workingRecord.block.eventCount, 2);
    EXPECT_EQ(t.workingRecord.header.loopTimes, 0);
    EXPECT_EQ(t.workingRecord.header.loopUntilRelease, 1);
    EXPECT_EQ(t.record(0).header.loopTimes, 1) << "the stored macro keeps its own loop mode";

    // There is no row 5, so the working record becomes the default one, and this time the loop
    // fields are reset as well.
    t.selectWorkingRecord(5);
    EXPECT_TRUE(SameBytes(t.workingRecord, DefaultMacroRecord()));
}
