// A macro chosen in the macro window for a programmable key reaches the
// key's slot block on the keyboard when the profile is applied.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTimer>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "keys/assign_function.h"
#include "keys/assignment_menu.h"
#include "keys/slot_caption.h"
#include "macros/macro_record.h"
#include "macros/key_capture_dialog.h"
#include "macros/macro_window.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

// Adds a macro to the macro file. The macro window reads the file each time
// it opens. The file is the store's: written through it, it cannot race the
// store's own pending saves.
bool StoreMacro(testing::ProgramRig& rig, std::u16string_view name, std::initializer_list<uint16_t> events) {
    MacroTable file(rig.core.store);
    file.loadMacroFile(false);
    const int row = file.addMacro();
    int i = 0;
    for (const uint16_t word : events) file.workingRecord.block.events[i++].set(word);
    file.workingRecord.block.eventCount = static_cast<uint8_t>(events.size());
    return file.renameMacro(row, name) && file.saveMacroFile();
}

// The library holds "Fire" (A pressed, 30 ms, A released); the window is
// built and the keyboard plugged in, with nothing left to send.
void StartWithFire(testing::ProgramRig& rig) {
    ASSERT_TRUE(StoreMacro(rig, u"Fire", {0x0004, 0xC01E, 0x4004}));
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    ASSERT_TRUE(rig.plug());
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle() && !rig.core.link.commandInFlight(); }));
}

TEST(MacroOnAKey, AMacroAssignedToP2AndAppliedReachesItsSlotBlock) {
    testing::ProgramRig rig;
    ASSERT_NO_FATAL_FAILURE(StartWithFire(rig));
    ProgramCore& core = rig.core;
    MainWindow& window = *rig.window;
    sim::FirmwareModel& model = rig.model;

    // P2 through the assignment: the macro window opens on the key's record,
    // "Fire" is chosen and confirmed.
    MacroWindow& macros = *window.macroWindow();
    QObject::connect(&macros, &MacroWindow::windowShown, &macros, [&] {
        QTimer::singleShot(0, &macros, [&] {
            EXPECT_EQ(macros.selectedMacro(), -1);  // the key held no macro
            macros.selectMacro(0);
            macros.page()->FireControlClick("OK");
        });
    });
    AssignmentDialogs dialogs;
    dialogs.runRecordDialog = [&](const FunctionEntry& entry, int, FunctionRecord& working) {
        return window.runRecordDialog(entry, working);
    };
    bool assigned = false;
    core.profiles.EditEdited([&](ProfileRecord& record) {
        assigned = assignFunction(record, *findFunctionEntry("MacroManagement"), 1, core.texts, dialogs);
    });
    ASSERT_TRUE(assigned);
    const ProfileRecord& edited = core.profiles.edited();
    EXPECT_EQ(0, std::memcmp(&edited.slots[1], &core.macros.record(0), sizeof(FunctionRecord)));
    EXPECT_EQ(slotCaption(edited, 1, core.texts), "Fire");

    rig.click("Apply");
    const SlotBlock& onKeyboard = model.image().slots[1];
    ASSERT_TRUE(WaitFor([&] { return std::memcmp(&onKeyboard.block, &edited.slots[1].block, sizeof(FunctionBlock)) == 0; }));
    EXPECT_EQ(onKeyboard.checksum.get(),
              Checksum16(reinterpret_cast<const uint8_t*>(&edited.slots[1].block), sizeof(FunctionBlock)));
    EXPECT_EQ(onKeyboard.block.functionType, 0x08);
    EXPECT_EQ(onKeyboard.block.eventCount, 3);
}

// The menu of a slot button opens the macro window or the key-capture
// dialog in the mode of the entry; Cancel leaves the slot as it was, and a
// macro chosen through the menu names the button and reaches the keyboard on
// Apply.
TEST(MacroOnAKey, TheSlotMenuOpensTheFormOfItsEntry) {
    testing::ProgramRig rig;
    ASSERT_TRUE(StoreMacro(rig, u"Burst", {0x0004, 0x4004}));
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    ASSERT_TRUE(rig.plug());
    MainWindow& window = *rig.window;
    window.show();
    MacroWindow& macros = *window.macroWindow();
    KeyCaptureDialog& keys = *window.keyCaptureDialog();
    AssignmentMenu& menu = *window.assignmentMenu();
    SkinPage& page = *window.pages().contentPage(kAssignmentPage);
    const ProfileRecord& edited = rig.core.profiles.edited();
    const FunctionRecord before = edited.slots[2];

    // Each run answers with `answer` once the form is up, noting its mode.
    std::optional<MacroWindowMode> shownIn;
    CaptureForm* shown = nullptr;
    std::function<void()> answer;
    for (CaptureForm* form : {static_cast<CaptureForm*>(&macros), static_cast<CaptureForm*>(&keys)})
        QObject::connect(form, &CaptureForm::windowShown, form, [&, form] {
            shownIn = form->mode();
            shown = form;
            QTimer::singleShot(0, form, [&] { answer(); });
        });
    auto choose = [&](const char* entry) {
        shownIn.reset();
        QTimer::singleShot(0, &menu, [&] { menu.close(); });
        page.FireControlClick("Macro Button3");
        menu.entryAction(entry)->trigger();
    };

    const struct {
        const char* entry;
        MacroWindowMode mode;
    } cases[] = {{"MacroManagement", MacroWindowMode::MacroManager},
                 {"MacroSelect", MacroWindowMode::MacroManager},
                 {"HotKey", MacroWindowMode::Shortcut},
                 {"KeyboardRepeat", MacroWindowMode::RepeatedKey}};
    answer = [&] { shown->cancel(); };
    for (const auto& c : cases) {
        choose(c.entry);
        ASSERT_TRUE(shownIn.has_value()) << c.entry;
        EXPECT_EQ(*shownIn, c.mode) << c.entry;
        EXPECT_EQ(0, std::memcmp(&edited.slots[2], &before, sizeof(FunctionRecord))) << c.entry;
    }

    answer = [&] {
        macros.selectMacro(0);
        macros.confirm();
    };
    choose("MacroSelect");
    EXPECT_EQ(0, std::memcmp(&edited.slots[2], &rig.core.macros.record(0), sizeof(FunctionRecord)));
    EXPECT_EQ(page.FindSkinControl("Macro Button3")->caption, QStringLiteral("Burst"));

    rig.click("Apply");
    const SlotBlock& onKeyboard = rig.model.image().slots[2];
    ASSERT_TRUE(WaitFor([&] { return std::memcmp(&onKeyboard.block, &edited.slots[2].block, sizeof(FunctionBlock)) == 0; }));
    EXPECT_EQ(onKeyboard.checksum.get(),
              Checksum16(reinterpret_cast<const uint8_t*>(&edited.slots[2].block), sizeof(FunctionBlock)));
}

// The keyboard reports a slot holding a macro the library lacks while the
// user edits a macro: the library is not reloaded under the user's hands.
// The keyboard's macro joins it once the window has closed.
TEST(MacroOnAKey, AMacroTheKeyboardBringsWaitsUntilTheMacroWindowCloses) {
    testing::ProgramRig rig;
    ASSERT_NO_FATAL_FAILURE(StartWithFire(rig));
    ProgramCore& core = rig.core;

    FunctionBlock brought = MacroTemplate();
    for (const uint16_t word : {0x0005, 0xC00A, 0x4005}) brought.events[brought.eventCount++].set(word);
    const auto tableWords = [&](int row) {
        std::vector<uint16_t> words;
        for (const U16LE& w : MacroEvents(core.macros.record(row).block)) words.push_back(w.get());
        return words;
    };

    MacroWindow& macros = *rig.window->macroWindow();
    QObject::connect(&macros, &MacroWindow::windowShown, &macros, [&] {
        QTimer::singleShot(0, &macros, [&] {
            // The user removes the first event of "Fire" (and the delay after it).
            ASSERT_EQ(macros.selectedMacro(), 0);
            macros.eventList()->setCurrentRow(0);
            macros.runEventMenuEntry(EventMenuEntry::Delete);
            const FunctionRecord edited = core.macros.workingRecord;

            // The keyboard's own keys put the new macro into P3 and say so.
            DeviceImage image = rig.model.image();
            image.slots[2].block = brought;
            image.slots[2].checksum.set(Checksum16(reinterpret_cast<const uint8_t*>(&brought), sizeof brought));
            rig.model.setImage(image);
            sim::LightingChange change;
            change.brightness = 1;
            ASSERT_TRUE(rig.model.changeLighting(change));
            rig.backend->pump();
            const FunctionBlock& slot = core.profiles.current().slots[2].block;
            ASSERT_TRUE(WaitFor([&] {
                return std::memcmp(&slot, &brought, sizeof brought) == 0 && core.link.idle() &&
                       !core.sync.TimerDeviceDataChange.isActive();
            }));

            EXPECT_EQ(core.macros.count(), 1);
            EXPECT_EQ(macros.nameList()->count(), 1);
            EXPECT_EQ(macros.selectedMacro(), 0);
            EXPECT_EQ(tableWords(0), (std::vector<uint16_t>{0x4004}));
            EXPECT_EQ(0, std::memcmp(&core.macros.workingRecord, &edited, sizeof edited));
            macros.page()->FireControlClick("OK");
        });
    });
    FunctionRecord working = core.profiles.edited().slots[0];
    working.header.name.setText(u"Fire");
    working.block = MacroTemplate();
    ASSERT_TRUE(rig.window->runRecordDialog(*findFunctionEntry("MacroManagement"), working));

    // Now the keyboard's macro is imported, after the user's saved edit.
    const FunctionRecord& slot = core.profiles.current().slots[2];
    ASSERT_TRUE(WaitFor([&] { return slot.header.name.text() == u"[00000]"; }));
    MacroTable file(core.store);
    file.loadMacroFile(false);
    ASSERT_EQ(file.count(), 2);
    EXPECT_EQ(file.name(0), u"Fire");
    EXPECT_EQ(file.name(1), u"[00000]");
    EXPECT_EQ(file.record(0).block.eventCount, 1);
    EXPECT_EQ(0, std::memcmp(&file.record(1).block.events, &brought.events, sizeof brought.events));
}

}  // namespace
}  // namespace varkel::app
