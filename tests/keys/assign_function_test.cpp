// What choosing an assignment menu entry stores in a slot, with the dialogs
// answered by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "i18n/language_tables.h"
#include "keys/assign_function.h"
#include "keys/function_catalogue.h"
#include "profiles/profile_record.h"

using namespace varkel;

namespace {

// Each test starts from a reset record and English texts, with no dialog functions set. A test
// installs the dialogs it needs, and assign() then runs the real assignment against `record`.
struct AssignFunctionTest : ::testing::Test {
    ProfileRecord record;
    Localisation english;
    AssignmentDialogs dialogs;
    TextDialogRequest lastRequest;
    int textDialogRuns = 0;
    int recordDialogRuns = 0;

    void SetUp() override {
        ResetRecord(record, 0);
        english.setting = 0;
        english.ChooseLanguage(Language::English);
    }

    // The text dialog answers OK with `answer`, or Cancel when unset.
    void answerTextDialog(std::optional<std::u16string> answer) {
        // `answer` is captured by copy because the lambda runs after answerTextDialog has
        // returned. The request is copied too, so a test can look at it once the assignment is
        // over.
        dialogs.runTextDialog = [this, answer](const TextDialogRequest& request, std::u16string& text) {
            ++textDialogRuns;
            lastRequest = request;
            if (!answer) return false;
            text = *answer;
            return true;
        };
    }

    bool assign(std::string_view entry, int slot) {
        const FunctionEntry* e = findFunctionEntry(entry);
        // A misspelt entry name is reported here. Without this check it would only return false
        // and satisfy a test that expects the assignment to be refused.
        EXPECT_NE(e, nullptr) << entry;
        return e && assignFunction(record, *e, slot, english, dialogs);
    }
    static bool sameBlock(const FunctionBlock& a, const FunctionBlock& b) {
        // Compares the whole block, so event words past eventCount must match as well.
        return std::memcmp(&a, &b, sizeof(FunctionBlock)) == 0;
    }
};

TEST_F(AssignFunctionTest, EntriesWithoutDialogStoreTheirTemplateAndKeepTheRest) {
    // Give slot 2 a header, a path and a text that must survive.
    record.slots[2].header.name.setText(u"kept");
    record.launchPaths[2].setText(u"/usr/bin/true");
    record.sendStrings[2].setText(u"hello");
    const FunctionHeader header = record.slots[2].header;

    // The same slot takes one template after another, so words left over from a longer block would
    // show in the comparison of a shorter one that follows.
    for (const FunctionEntry& entry : functionEntries()) {
        // These entries need a dialog to succeed, and none is set in this test.
        if (needsRecordDialog(entry) || entry.name == "AssignLaunch" || entry.name == "AssignString") continue;
        ASSERT_TRUE(assign(entry.name, 2)) << entry.name;
        EXPECT_TRUE(sameBlock(record.slots[2].block, *entry.functionTemplate)) << entry.name;
    }
    EXPECT_EQ(std::memcmp(&record.slots[2].header, &header, sizeof header), 0);
    EXPECT_EQ(record.launchPaths[2].text(), u"/usr/bin/true");
    EXPECT_EQ(record.sendStrings[2].text(), u"hello");

    // The loop compares with the catalogue's own templates; these literals also notice a template
    // that has changed.
    ASSERT_TRUE(assign("Calculator", 2));
    EXPECT_EQ(record.slots[2].block.functionType, 7);
    EXPECT_EQ(record.slots[2].block.functionCode, 63);
    EXPECT_EQ(record.slots[2].block.eventCount, 1);
    EXPECT_EQ(record.slots[2].block.events[0].get(), 0x1192);
}

// The template's event word is the one for slot 0, and the slot number is added to it: a launch on
// slot 3 stores 0x3080 + 3 = 0x3083, a string on slot 1 stores 0x30C0 + 1 = 0x30C1.
TEST_F(AssignFunctionTest, LaunchAndStringAddTheSlotToTheActionCode) {
    const struct {
        const char* entry;
        int slot;
        uint16_t word;
        const char* skin;
        const char* hint;
    } cases[] = {
        {"AssignLaunch", 3, 0x3083, kLaunchDialogSkin, "Enter or select program"},
        {"AssignLaunch", 0, 0x3080, kLaunchDialogSkin, "Enter or select program"},
        {"AssignString", 1, 0x30C1, kSendStringDialogSkin, "Please enter the string"},
    };
    // Blanks, a semicolon and slashes must arrive in the field unchanged.
    answerTextDialog(u"/opt/a b;c/run me");
    for (const auto& c : cases) {
        ASSERT_TRUE(assign(c.entry, c.slot)) << c.entry;
        const FunctionBlock& block = record.slots[c.slot].block;
        // Only the event word depends on the slot; the function code stays the template's.
        EXPECT_EQ(block.functionCode, findFunctionEntry(c.entry)->functionTemplate->functionCode);
        EXPECT_EQ(block.events[0].get(), c.word) << c.entry << c.slot;
        EXPECT_EQ(lastRequest.skinFile, c.skin);
        EXPECT_EQ(lastRequest.hint, c.hint);
        // Launch paths and strings lie in separate arrays, both indexed by the slot.
        const PathField& field =
            std::string_view(c.entry) == "AssignLaunch" ? record.launchPaths[c.slot] : record.sendStrings[c.slot];
        EXPECT_EQ(field.text(), u"/opt/a b;c/run me");
    }
    // lastRequest holds the request of the last case, so these two checks rely on an AssignString
    // case standing at the end of the list.
    EXPECT_EQ(lastRequest.title, "Assign a string");
    EXPECT_EQ(lastRequest.secondHint,
              "This feature requires the software to be properly set up with the correct implementation!");
}

TEST_F(AssignFunctionTest, TheDialogStartsFromTheSlotsTextAndLongTextsAreCut) {
    record.launchPaths[1].setText(u"/bin/old");
    answerTextDialog(std::u16string(600, u'x'));
    ASSERT_TRUE(assign("AssignLaunch", 1));
    EXPECT_EQ(lastRequest.text, u"/bin/old");
    // Of 600 characters 520 are kept, units 0 to 519, and unit 520 holds the terminating zero.
    EXPECT_EQ(record.launchPaths[1].text().size(), 520u);
    EXPECT_EQ(record.launchPaths[1].units[520].get(), 0);
}

TEST_F(AssignFunctionTest, CancellingKeepsTheSlotButCutsThePathAt520) {
    ASSERT_TRUE(assign("Mute", 0));
    const FunctionBlock before = record.slots[0].block;
    // A path that fills the whole field, terminator unit included.
    for (auto& unit : record.launchPaths[0].units) unit.set(u'p');
    answerTextDialog(std::nullopt);
    EXPECT_FALSE(assign("AssignLaunch", 0));
    EXPECT_EQ(textDialogRuns, 1);
    EXPECT_TRUE(sameBlock(record.slots[0].block, before));
    // Cancel still writes the terminator: unit 520 becomes zero while unit 519 keeps its
    // character, so the path now reads as 520 characters.
    EXPECT_EQ(record.launchPaths[0].units[520].get(), 0);
    EXPECT_EQ(record.launchPaths[0].units[519].get(), u'p');
    // No dialog at all (a missing skin file answers Cancel the same way).
    dialogs.runTextDialog = nullptr;
    EXPECT_FALSE(assign("AssignString", 0));
    EXPECT_TRUE(sameBlock(record.slots[0].block, before));
}

TEST_F(AssignFunctionTest, RecordDialogsWorkOnACopyThatStartsFromTheTemplateForAnotherFunction) {
    FunctionRecord seen{};
    bool answer = false;
    // The dialog changes its working record even when it is about to answer Cancel, so the first
    // part proves that a cancelled copy is thrown away. `seen` is taken before those changes and
    // shows what the dialog was given.
    dialogs.runRecordDialog = [&](const FunctionEntry&, int, FunctionRecord& working) {
        ++recordDialogRuns;
        seen = working;
        working.block.eventCount = 5;
        working.block.events[4].set(0x0004);
        return answer;
    };
    // Slot 0 holds a shortcut already: the dialog sees the old states.
    record.slots[0].header.name.units[0].set(1);  // the dialog keeps its check states in the header
    std::memcpy(&record.slots[0].block, findFunctionEntry("HotKey")->functionTemplate, sizeof(FunctionBlock));
    // These values differ from the template, so a dialog that was wrongly started from the
    // template would not see the old record.
    record.slots[0].block.eventCount = 5;
    record.slots[0].block.events[0].set(0x0100);
    const FunctionRecord old = record.slots[0];
    EXPECT_FALSE(assign("HotKey", 0));
    EXPECT_EQ(std::memcmp(&seen, &old, sizeof old), 0);
    EXPECT_EQ(std::memcmp(&record.slots[0], &old, sizeof old), 0);

    // Slot 1 holds a multimedia key: the shortcut starts from its template.
    ASSERT_TRUE(assign("Mute", 1));
    // The lambda holds `answer` by reference, so the dialog says OK from here on without being
    // installed again.
    answer = true;
    EXPECT_TRUE(assign("HotKey", 1));
    EXPECT_TRUE(sameBlock(seen.block, *findFunctionEntry("HotKey")->functionTemplate));
    EXPECT_EQ(record.slots[1].block.events[4].get(), 0x0004);

    // The repeated-key dialog gets a zero header, whatever the slot held.
    record.slots[2].header.name.setText(u"macro");
    EXPECT_TRUE(assign("KeyboardRepeat", 2));
    EXPECT_EQ(seen.header.name.text(), u"");
    // Two runs for HotKey and one for KeyboardRepeat; Mute opens no dialog.
    EXPECT_EQ(recordDialogRuns, 3);
}

TEST_F(AssignFunctionTest, WithoutTheRecordDialogsThoseEntriesChangeNothing) {
    const FunctionRecord old = record.slots[3];
    for (const char* entry : {"HotKey", "KeyboardRepeat", "MacroManagement"}) EXPECT_FALSE(assign(entry, 3)) << entry;
    EXPECT_EQ(std::memcmp(&record.slots[3], &old, sizeof old), 0);
    // Calculator needs no dialog, so these two are refused for the slot number alone: 4 is one
    // past the last slot and -1 lies before the first.
    EXPECT_FALSE(assign("Calculator", 4));
    EXPECT_FALSE(assign("Calculator", -1));
}

}  // namespace
