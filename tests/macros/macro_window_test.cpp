// The macro window: the name list and its editor, New, Copy and Delete, the
// delay and loop modes, the event list's menu and delay captions, and what
// OK and Cancel leave in the macro file.
#include "macro_window_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <cstring>

#include "skin/centred_edit.h"

namespace varkel::testing {
namespace {

// Sends a single press with no release, and with a Qt key code but no native codes, unlike sendKey
// in the fixture. sendEvent delivers at once, so whatever the key triggers has already happened
// when this returns.
void PressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Reads the names from the list widget, while TableNames reads them from the table. The tests
// compare the two to catch a row that was added, renamed or removed on one side alone.
QStringList ListNames(const QListWidget& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i) names << list.item(i)->text();
    return names;
}

QStringList TableNames(const MacroTable& table) {
    QStringList names;
    for (const auto& name : table.names()) names << QString::fromStdU16String(name);
    return names;
}

class MacroWindowEditing : public MacroWindowTest {
protected:
    // Needs an open name editor. The text is replaced as a whole and `key` then ends the editing,
    // Return by default or Escape to give up; either way the editor has to be closed afterwards.
    void typeName(const QString& name, int key = Qt::Key_Return) {
        ASSERT_TRUE(window.naming());
        window.nameEditor()->setText(name);
        PressKey(window.nameEditor(), key);
        EXPECT_FALSE(window.naming());
    }
    // Looks the selected row up in the table, not in the list widget. With no selection (a
    // negative row) it gives an empty string, so a lost selection fails a comparison with a name
    // instead of reading a record that does not exist.
    QString selectedName() const {
        const int row = window.selectedMacro();
        return row < 0 ? QString() : QString::fromStdU16String(table.name(row));
    }
};

TEST_F(MacroWindowEditing, ANewMacroStaysOnlyWithAUniqueName) {
    writeMacros({NamedMacro(u"Fire", {0x0004, 0x4004})});
    // The key's record carries the name but none of the events of the stored macro, so finding
    // "Fire" selected shows that the name alone is enough to match them.
    FunctionRecord key = NamedMacro(u"Fire");
    runManager(key, [&] {
        EXPECT_EQ(selectedName(), "Fire");
        window.page()->FireControlClick("BUTTON_New");
        // While a new macro has no accepted name, OK and the name list are both disabled, so the
        // user can neither confirm it nor move to another row.
        EXPECT_FALSE(window.page()->FindSkinControl("OK")->enabled);
        EXPECT_FALSE(window.nameList()->isEnabled());
        typeName("Jump");
        EXPECT_EQ(selectedName(), "Jump");
        EXPECT_TRUE(window.page()->FindSkinControl("OK")->enabled);

        struct Attempt {
            const char* what;
            QString text;
            int key;
            QString selected;
        };
        // Deleting the unnamed new macro, the selected last row, selects
        // the row before it.
        const Attempt attempts[] = {{"Esc", "Run", Qt::Key_Escape, "Jump"},
                                    {"empty name", "", Qt::Key_Return, "Jump"},
                                    {"existing name", "Fire", Qt::Key_Return, "Fire"}};
        // Each attempt starts from row 0 and adds a third row. Ending on "Jump" therefore shows
        // that the selection does not simply return to where it was, and ending on "Fire" comes
        // from the jump to the macro that already has the name.
        for (const Attempt& a : attempts) {
            window.selectMacro(0);
            window.page()->FireControlClick("BUTTON_New");
            typeName(a.text, a.key);
            EXPECT_EQ(TableNames(table), QStringList({"Fire", "Jump"})) << a.what;
            EXPECT_EQ(ListNames(*window.nameList()), TableNames(table)) << a.what;
            EXPECT_EQ(selectedName(), a.selected) << a.what;
        }

        // Renaming to a name that exists jumps to that macro.
        window.selectMacro(1);
        window.openNameEditor(1, false);
        typeName("Fire");
        // A refused rename leaves row 1 in place under its old name "Jump", whereas a refused name
        // for a new macro removes the row.
        EXPECT_EQ(TableNames(table), QStringList({"Fire", "Jump"}));
        EXPECT_EQ(selectedName(), "Fire");
        // A click elsewhere ends the editing as Enter.
        window.selectMacro(1);
        window.openNameEditor(1, false);
        window.nameEditor()->setText("Leap");
        // Keyboard focus belongs to the active window, so the click waits until this window is
        // active.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &window; }));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // A Qt list takes mouse input on its viewport, so the press goes there and not to the list
        // widget itself.
        QApplication::sendEvent(window.eventList()->viewport(), &press);
        EXPECT_FALSE(window.naming());
        EXPECT_EQ(TableNames(table), QStringList({"Fire", "Leap"}));
    });
}

TEST_F(MacroWindowEditing, CopyAndDeleteKeepTheListAndTheSelectionInStep) {
    writeMacros({NamedMacro(u"A", {0x0004}), NamedMacro(u"B", {0x0005, 0x4005}), NamedMacro(u"C")});
    FunctionRecord key = NamedMacro(u"B");
    runManager(key, [&] {
        window.page()->FireControlClick("BUTTON_Copy");
        // Escape here ends the naming without removing the row, the opposite of Escape after New.
        typeName("ignored", Qt::Key_Escape);  // the copy keeps its made-up name
        EXPECT_EQ(TableNames(table), QStringList({"A", "B", "C", "Copy-00000"}));
        EXPECT_EQ(selectedName(), "Copy-00000");
        // The copy is appended as row 3 and has the events of B, the macro that was selected when
        // Copy was clicked.
        EXPECT_EQ(storedWords(3), (std::vector<uint16_t>{0x0005, 0x4005}));

        // The answer has to be armed before the click, because Delete brings up its question while
        // the click is still being handled. Each call answers one message and then disconnects, so
        // it is repeated before every Delete.
        answerNextMessage("BUTTON_OK");
        window.page()->FireControlClick("BUTTON_Delete");
        EXPECT_EQ(TableNames(table), QStringList({"A", "B", "C"}));
        EXPECT_EQ(selectedName(), "C");  // the new last row

        window.selectMacro(0);
        answerNextMessage("BUTTON_CANCEL");
        window.page()->FireControlClick("BUTTON_Delete");
        EXPECT_EQ(TableNames(table), QStringList({"A", "B", "C"}));

        answerNextMessage("BUTTON_OK");
        window.page()->FireControlClick("BUTTON_Delete");
        EXPECT_EQ(TableNames(table), QStringList({"B", "C"}));
        EXPECT_EQ(ListNames(*window.nameList()), TableNames(table));
        EXPECT_EQ(selectedName(), "B");  // the macro that followed
        // B moved up into row 0, the row A had. The row number is unchanged, so this checks that
        // the event list was still filled again with B's events.
        EXPECT_EQ(eventWords(), (std::vector<uint16_t>{0x0005, 0x4005}));
    });
}

TEST_F(MacroWindowEditing, DelayAndLoopModesReachTheRecordOnOk) {
    struct Case {
        const char* what;
        std::vector<const char*> clicks;
        QString repeat;
        uint8_t functionType, repeatByte, repeatCount, delayMode;
    };
    // The block's repeat byte depends on the mode, while the header's count keeps the typed
    // number. With 4 typed, until-press leaves the byte at its old 7, until-release makes it 0,
    // and both store 4 in the header. Type 0x88 goes with until-press; the other rows expect 0x08.
    // The third case clicks another mode first, since the window opens with the counted loop
    // already on.
    const Case cases[] = {
        {"repeat until key press", {"BUTTON_LoopTimes_Until_Press"}, "4", 0x88, 7, 4, kDelaysRecorded},
        {"repeat until key release", {"BUTTON_LoopTimes_Until_Release"}, "4", 0x08, 0, 4, kDelaysRecorded},
        {"repeat 3 times", {"BUTTON_LoopTimes_Until_Press", "BUTTON_LoopTimes"}, "3", 0x08, 3, 3, kDelaysRecorded},
        {"without delay", {"BUTTON_Delay_OFF"}, "1", 0x08, 1, 1, 0},
        {"fixed delay", {"BUTTON_Delay_ON_FIXED"}, "1", 0x08, 1, 1, kDelaysRecorded | kFixedDelay},
        {"delays switched off", {"BUTTON_Delay_ON_OFF"}, "1", 0x08, 1, 1, 0},
    };
    for (const Case& c : cases) {
        FunctionRecord fire = NamedMacro(u"Fire", {0x0004, 0x4004});
        // No case types 7, so a 7 found afterwards can only be the byte the record started with.
        fire.block.repeat = 7;
        writeMacros({fire});
        FunctionRecord key = fire;
        const DialogResult result = runManager(key, [&] {
            for (const char* name : c.clicks) clickControl(name);
            window.repeatEdit()->setText(c.repeat);
            window.confirm();
        });
        ASSERT_EQ(result, DialogResult::Ok) << c.what;
        const FunctionRecord& stored = table.record(0);
        EXPECT_EQ(stored.block.functionType, c.functionType) << c.what;
        EXPECT_EQ(stored.block.repeat, c.repeatByte) << c.what;
        EXPECT_EQ(stored.header.repeatCount, c.repeatCount) << c.what;
        EXPECT_EQ(stored.header.delayMode, c.delayMode) << c.what;
        // On OK the key receives the stored record byte for byte, including the mode fields in its
        // header.
        EXPECT_EQ(0, std::memcmp(&key, &stored, sizeof key)) << c.what;
        // Read from disk this time, so a change that reached the table but was never saved would
        // fail here.
        EXPECT_EQ(ReadMacroFile(MacroFilePath(folder.path())).image.records[0].block.functionType, c.functionType);
    }
}

TEST_F(MacroWindowEditing, TheLoopModeStaysWithTheWindowWhenAnotherMacroIsChosen) {
    writeMacros({NamedMacro(u"A"), NamedMacro(u"B")});
    FunctionRecord key = NamedMacro(u"A");
    runManager(key, [&] {
        // A macro as New makes it: delays recorded, repeated N times.
        for (const char* name : {"BUTTON_Delay_ON", "BUTTON_Delay_ON_OFF", "BUTTON_LoopTimes", "repeat1"})
            EXPECT_TRUE(window.page()->IsControlChecked(name)) << name;
        for (const char* name : {"BUTTON_Delay_OFF", "BUTTON_Delay_ON_FIXED", "BUTTON_LoopTimes_Until_Press"})
            EXPECT_FALSE(window.page()->IsControlChecked(name)) << name;
        clickControl("BUTTON_LoopTimes_Until_Release");
        EXPECT_FALSE(window.page()->IsControlChecked("BUTTON_LoopTimes"));
        window.selectMacro(1);
        // B was built the same way as A, whose stored flag is still 0 below. The 1 therefore comes
        // from the mode clicked in the window, which is carried into the working record when B is
        // chosen.
        EXPECT_EQ(table.workingRecord.header.loopUntilRelease, 1);
        EXPECT_TRUE(window.page()->IsControlChecked("BUTTON_LoopTimes_Until_Release"));
        // The click changed the working record; moving to another macro did not write it back into
        // A.
        EXPECT_EQ(table.record(0).header.loopUntilRelease, 0);
    });
}

TEST_F(MacroWindowEditing, CancelLeavesTheFileAndOkWritesIt) {
    writeMacros({NamedMacro(u"Fire", {0x0004, 0x4004})});
    // The whole file is kept as bytes, so even a save that wrote equivalent contents in a
    // different form would be noticed.
    const auto before = ReadBytes(MacroFilePath(folder.path()));
    FunctionRecord key = NamedMacro(u"Fire");
    const FunctionRecord original = key;
    // The new macro gets a valid name before Cancel, so the table in memory really differs from
    // the file at that point.
    EXPECT_EQ(runManager(key, [&] {
                  window.page()->FireControlClick("BUTTON_New");
                  typeName("Jump");
                  window.page()->FireControlClick("Cancel");
              }),
              DialogResult::Cancel);
    EXPECT_EQ(ReadBytes(MacroFilePath(folder.path())), before);
    EXPECT_EQ(0, std::memcmp(&key, &original, sizeof key));

    EXPECT_EQ(runManager(key, [&] {
                  EXPECT_EQ(TableNames(table), QStringList({"Fire"}));  // read again from the file
                  window.page()->FireControlClick("BUTTON_New");
                  typeName("Jump");
                  window.page()->FireControlClick("OK");
              }),
              DialogResult::Ok);
    const MacroFileContents saved = ReadMacroFile(MacroFilePath(folder.path()));
    ASSERT_TRUE(saved.valid());
    // Has to hold before records[1] is read: the image has room for records beyond the count, and
    // those need not hold a macro.
    ASSERT_EQ(saved.count(), 2);
    EXPECT_EQ(saved.image.records[1].header.name.text(), u"Jump");
    // New selected the macro it made, so OK assigns "Jump" to the key although the key came in
    // with "Fire".
    EXPECT_EQ(key.header.name.text(), u"Jump");
}

TEST_F(MacroWindowEditing, OkWithoutASelectedMacroWritesTheFileButAssignsNothing) {
    writeMacros({NamedMacro(u"Fire")});
    // The library is removed again before the window opens, so nothing can be selected, and the
    // file found at the end was written during this run.
    std::filesystem::remove(MacroFilePath(folder.path()));
    FunctionRecord key{};
    EXPECT_EQ(runManager(key, [&] {
                  EXPECT_EQ(window.selectedMacro(), -1);
                  window.confirm();
              }),
              DialogResult::Cancel);
    // Cancel as the result tells the caller that the key got nothing; it does not mean that the
    // file was left alone.
    EXPECT_TRUE(std::filesystem::exists(MacroFilePath(folder.path())));
}

// A key that held another function keeps the header of whatever it held
// before; the window opens with the keyboard focus in it, as the user sees
// it, and still nothing is chosen for the key.
TEST_F(MacroWindowEditing, AKeyWithNoMacroGetsNoneWhateverTheLibraryHolds) {
    // One library with a single macro, where choosing it by default would be tempting, and one
    // with two. writeMacros removes the old file first, so the second library does not add to the
    // first.
    const std::vector<std::vector<FunctionRecord>> libraries = {{NamedMacro(u"Fire", {0x0004, 0x4004})},
                                                                {NamedMacro(u"Fire"), NamedMacro(u"Jump")}};
    for (const auto& library : libraries) {
        writeMacros(library);
        FunctionRecord key{};
        // The block is that of a macro key, but the zeroed header has no name, so there is nothing
        // to look up in the library.
        key.block = MacroTemplate();
        const FunctionRecord before = key;
        EXPECT_EQ(runManager(key, [&] {
                      window.activateWindow();
                      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                      // A Qt item view that gains the focus without a current row makes its first
                      // row current. Current is not the same as selected, and the checks below
                      // make sure the window does not take one for the other.
                      window.nameList()->setFocus(Qt::TabFocusReason);
                      QApplication::processEvents();
                      EXPECT_EQ(window.selectedMacro(), -1) << library.size() << " macros";
                      EXPECT_TRUE(window.nameList()->selectedItems().isEmpty());
                      EXPECT_FALSE(window.page()->FindSkinControl("BUTTON_Delete")->enabled);
                      window.confirm();
                  }),
                  DialogResult::Cancel)
            << library.size() << " macros";
        EXPECT_EQ(std::memcmp(&key, &before, sizeof key), 0) << library.size() << " macros";
    }
}

TEST_F(MacroWindowEditing, AMacroOf125EventsRoundTrips) {
    std::vector<uint16_t> events;
    // The words repeat as press, release, delay: i = 0 gives 0x0004, i = 1 gives 0x4005, i = 2
    // gives 0xC003 (3 ms) and i = 3 gives 0x0007. Key codes stay within 4 to 29, and each delay
    // has a different length, so a lost or swapped event shows up.
    for (int i = 0; i < kMaxEvents; ++i)
        events.push_back(i % 3 == 2 ? uint16_t(0xC000 | (i + 1)) : uint16_t((i % 3 ? 0x4000 : 0) | (4 + i % 26)));
    writeMacros({NamedMacro(u"Long", events)});
    const auto before = ReadBytes(MacroFilePath(folder.path()));
    FunctionRecord key = NamedMacro(u"Long");
    ASSERT_EQ(runManager(key, [&] {
                  EXPECT_EQ(window.eventList()->count(), kMaxEvents);
                  // Opened at its first event, not scrolled to its end.
                  const QScrollBar* scroll = window.eventList()->verticalScrollBar();
                  // Checked first, because in a list short enough to fit, a scroll value of 0
                  // would prove nothing.
                  EXPECT_GT(scroll->maximum(), 0);
                  EXPECT_EQ(scroll->value(), 0);
                  window.confirm();
              }),
              DialogResult::Ok);
    // OK saves the file, so equal bytes mean that loading, showing and saving an untouched macro
    // of full length changes nothing.
    EXPECT_EQ(ReadBytes(MacroFilePath(folder.path())), before);
    EXPECT_EQ(std::vector<uint16_t>(events), storedWords(0));
}

TEST_F(MacroWindowEditing, ALongMacroListScrollsWithTheSkinsDarkScrollBar) {
    std::vector<FunctionRecord> many;
    for (int i = 0; i < 40; ++i) many.push_back(NamedMacro(QStringLiteral("M%1").arg(i).toStdU16String().c_str()));
    writeMacros(many);
    FunctionRecord key{};
    runManager(key, [&] {
        QScrollBar* bar = window.nameList()->verticalScrollBar();
        // The bar appears once the list has been laid out; a picture taken earlier might not show
        // it as the user sees it.
        ASSERT_TRUE(WaitFor([&] { return bar->isVisible(); }));
        const QImage drawn = bar->grab().toImage();
        ASSERT_FALSE(drawn.isNull());
        // The groove below the handle is dark; the handle stands out from it.
        const QRgb groove = drawn.pixel(drawn.width() / 2, drawn.height() - 3);
        // The list is at its top, so the handle lies at the upper end of the bar, and the two
        // samples near the ends fall on different parts.
        const QRgb handle = drawn.pixel(drawn.width() / 2, 8);
        EXPECT_LT(qGray(groove), 64);
        EXPECT_NE(groove, handle);
        EXPECT_LE(bar->width(), 12);
    });
}

TEST(DelayCaption, IsReadAsTheWholeNumberOrTheNumberAfterALeadingRun) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // A minus counts as a sign only when the whole text is a number: "-25" gives -25, but in
    // "x-25" it belongs to the leading run and the result is 25. Text after the digits, as in "25
    // ms", gives no value at all. The range is not checked here, so 0, -25 and 20000 come back as
    // they are.
    const Case cases[] = {{"25", 25}, {"x25", 25}, {"x-25", 25}, {"-25", -25}, {"delay: 40", 40}, {"25 ms", std::nullopt},
                          {"0", 0},   {"", std::nullopt}, {"ms", std::nullopt}, {"20000", 20000}};
    for (const Case& c : cases) EXPECT_EQ(ParseDelayCaption(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(MacroWindowEditing, TheEventMenuOffersWhatTheSelectedRowAllows) {
    writeMacros({NamedMacro(u"Fire", {0x0004, 0xC00A, 0x4004, 0x0005})});
    FunctionRecord key = NamedMacro(u"Fire");
    runManager(key, [&] {
        struct Offer {
            int row;
            bool insertDelay, editDelay;
        };
        // Insert Delay puts the delay before the row, so it is refused on a delay (row 1) and on a
        // row that already follows one (row 2). Row 0 may have one although a delay comes after
        // it. Edit Delay is for delay rows.
        for (const Offer o : {Offer{0, true, false}, Offer{1, false, true}, Offer{2, false, false},
                              Offer{3, true, false}}) {
            window.eventList()->setCurrentRow(o.row);
            // Sets the visibility of the entries for the current row, so it has to run again after
            // each change of row and before the entries are checked.
            ASSERT_TRUE(window.prepareEventMenu()) << o.row;
            EXPECT_EQ(window.eventMenuEntryVisible(EventMenuEntry::InsertDelay), o.insertDelay) << o.row;
            EXPECT_EQ(window.eventMenuEntryVisible(EventMenuEntry::EditDelay), o.editDelay) << o.row;
            EXPECT_TRUE(window.eventMenuEntryVisible(EventMenuEntry::Delete)) << o.row;
            EXPECT_TRUE(window.eventMenuEntryVisible(EventMenuEntry::StartRecordAfter)) << o.row;
        }
        // Drawn dark like the skin's other pop-up menus, not in the light
        // platform look.
        const QImage menu = window.eventMenu()->grab().toImage();
        ASSERT_FALSE(menu.isNull());
        EXPECT_LT(qGray(menu.pixel(menu.width() - 3, menu.height() / 2)), 64);

        // A key row goes with the delay after it; the last row goes alone.
        window.eventList()->setCurrentRow(0);
        window.runEventMenuEntry(EventMenuEntry::Delete);
        EXPECT_EQ(eventWords(), (std::vector<uint16_t>{0x4004, 0x0005}));
        window.eventList()->setCurrentRow(1);
        window.runEventMenuEntry(EventMenuEntry::Delete);
        EXPECT_EQ(eventWords(), (std::vector<uint16_t>{0x4004}));
        // Deleting through the menu reaches the table's record at once, without waiting for OK.
        EXPECT_EQ(storedWords(0), eventWords());

        // Insert Delay before row 0, then its caption edited.
        window.eventList()->setCurrentRow(0);
        window.runEventMenuEntry(EventMenuEntry::InsertDelay);
        // The new delay starts at 10 ms: 0xC000 marks a delay and 0x000A is its length.
        EXPECT_EQ(eventWords(), (std::vector<uint16_t>{0xC00A, 0x4004}));
        struct Edit {
            const char* text;
            uint16_t word;
        };
        // The edits build on each other. "x25" sets 25 ms (0x19); "25 ms", "0" and "20000" are
        // refused and leave it; "300" sets 0x12C; "x-25" is read as 25 and brings back 0xC019, a
        // visible change from 300.
        for (const Edit e : {Edit{"x25", 0xC019}, Edit{"25 ms", 0xC019}, Edit{"0", 0xC019},
                             Edit{"20000", 0xC019}, Edit{"300", 0xC12C}, Edit{"x-25", 0xC019}}) {
            window.eventList()->setCurrentRow(0);
            window.runEventMenuEntry(EventMenuEntry::EditDelay);
            window.eventList()->item(0)->setText(QString::fromLatin1(e.text));
            window.finishDelayEdit(window.eventList()->item(0));
            EXPECT_EQ(eventWords()[0], e.word) << e.text;
            // The caption is rewritten from the stored word even when the text was refused, so
            // "20000" turns back into "25 ms". The mask removes the delay mark: 0xC12C & 0x3FFF is
            // 300.
            EXPECT_EQ(window.eventList()->item(0)->text(), QStringLiteral("%1 ms").arg(e.word & 0x3FFF)) << e.text;
            EXPECT_EQ(storedWords(0)[0], e.word) << e.text;
        }
        // Without a selected row no menu opens.
        window.eventList()->clearSelection();
        // A Qt list keeps its current row apart from its selection, so both are cleared.
        window.eventList()->setCurrentRow(-1);
        EXPECT_FALSE(window.prepareEventMenu());
    });
}

TEST_F(MacroWindowEditing, NumberFieldsKeepToTheirRange) {
    writeMacros({NamedMacro(u"Fire")});
    FunctionRecord key = NamedMacro(u"Fire");
    runManager(key, [&] {
        struct Typed {
            CentredEdit* field;
            const char* text;
            const char* shown;
        };
        // Values outside the range are moved to its nearest end as soon as they are set: 1500
        // becomes 1000, 300 becomes 255 and 0 becomes 1. An empty field counts as the minimum, 1.
        for (const Typed t : {Typed{window.fixedDelayEdit(), "1500", "1000"}, Typed{window.fixedDelayEdit(), "", "1"},
                              Typed{window.fixedDelayEdit(), "250", "250"}, Typed{window.repeatEdit(), "300", "255"},
                              Typed{window.repeatEdit(), "0", "1"}}) {
            t.field->setText(QString::fromLatin1(t.text));
            EXPECT_EQ(t.field->text(), QString::fromLatin1(t.shown)) << t.text;
        }
        // 250 was the last text given to the delay field, so the working record follows the field
        // without OK, and the repeat edits after it leave the delay alone.
        EXPECT_EQ(table.workingRecord.header.fixedDelay.get(), 250);
        EXPECT_FALSE(window.fixedDelayEdit()->validator() == nullptr);
    });
}

}  // namespace
}  // namespace varkel::testing
