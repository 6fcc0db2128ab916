// The key-capture dialog as the shortcut and the repeated-key form: the key
// field captures one key, and OK builds the block from the switches, the key
// and the numbers.
#include "macro_window_fixture.h"

#include "i18n/language_rows.h"
#include "keys/assign_function.h"
#include "keys/function_catalogue.h"
#include "keys/slot_caption.h"
#include "macros/slot_dialogs.h"
#include "skin/centred_edit.h"

namespace varkel::testing {
namespace {

std::vector<uint16_t> Words(const FunctionBlock& block) {
    std::vector<uint16_t> words;
    for (const U16LE& w : MacroEvents(block)) words.push_back(w.get());
    return words;
}

class Dialogs : public MacroWindowTest {
protected:
    // The working record the assignment makes for `entry` from an empty slot.
    static FunctionRecord FromTemplate(const char* entry) {
        FunctionRecord working{};
        working.block = *findFunctionEntry(entry)->functionTemplate;
        return working;
    }
    // Runs the dialog of `entry` with `script` once its key field has the focus.
    bool runDialog(const char* entry, FunctionRecord& working, const std::function<void()>& script) {
        bool ok = false;
        run(dialog, [&] { return RunRecordDialog({window, dialog}, entry, working) ? DialogResult::Ok : DialogResult::Cancel; },
            [&] {
                ASSERT_TRUE(WaitFor([&] { return dialog.keyField()->hasFocus(); }));
                EXPECT_TRUE(dialog.keyCapture().installed());
                script();
            });
        ok = DialogResultOf(dialog.result()) == DialogResult::Ok;
        EXPECT_FALSE(dialog.keyCapture().installed());
        return ok;
    }
};

TEST_F(Dialogs, CtrlShiftF5MakesTheFiveEventShortcut) {
    FunctionRecord working = FromTemplate("HotKey");
    const bool ok = runDialog("HotKey", working, [&] {
        EXPECT_EQ(dialog.page()->FindSkinControl("Title Msg Caption")->caption, "Single Key");
        clickControl(dialog, "Ctrl");
        clickControl(dialog, "Shift");
        sendKey(kKeyF5, true, 100);
        sendKey(kKeyF5, false, 180);  // a release changes nothing
        EXPECT_EQ(dialog.keyField()->text(), "F5");
        dialog.page()->FireControlClick("OK");
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(Words(working.block), (std::vector<uint16_t>{0x0100, 0x0200, 0, 0, 0x003E}));
    EXPECT_EQ(working.block.repeat, 0);
    EXPECT_EQ(working.block.functionType, kTypeShortcut);
    EXPECT_EQ(shortcutCaption(working.block), "Ctrl+Shift+F5");
    // The switch states stay in the record for the next opening.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&working.header)[1], 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&working.header)[2], 1);

    // Opened again: the old switches and key; "None" turns the modifiers off.
    const bool again = runDialog("HotKey", working, [&] {
        EXPECT_TRUE(dialog.page()->IsControlChecked("Ctrl"));
        EXPECT_EQ(dialog.keyField()->text(), "F5");
        clickControl(dialog, "None");
        EXPECT_FALSE(dialog.page()->IsControlChecked("Ctrl"));
        EXPECT_FALSE(dialog.page()->FindSkinControl("Ctrl")->enabled);
        dialog.page()->FireControlClick("OK");
    });
    ASSERT_TRUE(again);
    EXPECT_EQ(Words(working.block), (std::vector<uint16_t>{0, 0, 0, 0, 0x003E}));
}

TEST_F(Dialogs, ShortcutOnASlotOfAnotherFunctionStartsWithNoModifiers) {
    // The slot holds "www Home"; its header still carries the name of the
    // macro it held before, whose bytes would read as switches.
    ProfileRecord profile{};
    FunctionRecord& slot = profile.slots[1];
    slot.header.name.setText(u"\u4E00\u0101\u0001");
    slot.block = *findFunctionEntry("ACHome")->functionTemplate;
    AssignmentDialogs dialogs;
    dialogs.runRecordDialog = [&](const FunctionEntry& entry, int, FunctionRecord& working) {
        bool ok = false;
        run(dialog, [&] { ok = RunRecordDialog({window, dialog}, entry.name, working); return ok ? DialogResult::Ok : DialogResult::Cancel; },
            [&] {
                ASSERT_TRUE(WaitFor([&] { return dialog.keyField()->hasFocus(); }));
                for (const char* name : {"None", "Ctrl", "Shift", "Alt", "Win+"})
                    EXPECT_FALSE(dialog.page()->IsControlChecked(name)) << name;
                clickControl(dialog, "Ctrl");
                sendKey(kKeyF7, true, 100);
                dialog.page()->FireControlClick("OK");
            });
        return ok;
    };
    ASSERT_TRUE(assignFunction(profile, *findFunctionEntry("HotKey"), 1, texts, dialogs));
    EXPECT_EQ(Words(slot.block), (std::vector<uint16_t>{0x0100, 0, 0, 0, 0x0040}));
    EXPECT_EQ(shortcutCaption(slot.block), "Ctrl+F7");
}

TEST_F(Dialogs, ShortcutWithNothingChosenEndsAsCancel) {
    FunctionRecord working = FromTemplate("HotKey");
    const FunctionRecord before = working;
    EXPECT_FALSE(runDialog("HotKey", working, [&] {
        clickControl(dialog, "None");
        dialog.page()->FireControlClick("OK");
    }));
    EXPECT_EQ(0, std::memcmp(&working, &before, sizeof working));
}

TEST_F(Dialogs, RepeatedKeyKeepsSpeedAndTimesToAByte) {
    struct Case {
        const char* speed;
        const char* times;
        uint16_t pause;
        uint8_t repeat;
    };
    for (const Case c : {Case{"300", "7", 0xC0FF, 7}, Case{"25", "0", 0xC019, 0}, Case{"", "999", 0xC001, 255}}) {
        FunctionRecord working = FromTemplate("KeyboardRepeat");
        const bool ok = runDialog("KeyboardRepeat", working, [&] {
            sendKey(kKeyA, true, 100);
            dialog.speedEdit()->setText(QString::fromLatin1(c.speed));
            dialog.repeatEdit()->setText(QString::fromLatin1(c.times));
            dialog.page()->FireControlClick("OK");
        });
        ASSERT_TRUE(ok) << c.speed;
        EXPECT_EQ(Words(working.block), (std::vector<uint16_t>{0x0004, c.pause, 0x4004, c.pause})) << c.speed;
        EXPECT_EQ(working.block.repeat, c.repeat) << c.speed;
        EXPECT_EQ(repeatedKeyCaption(working.block), "A");
    }
    // Without a key the dialog ends as Cancel.
    FunctionRecord working = FromTemplate("KeyboardRepeat");
    EXPECT_FALSE(runDialog("KeyboardRepeat", working, [&] { dialog.page()->FireControlClick("OK"); }));
}

TEST_F(Dialogs, CaptionsFollowTheLanguage) {
    texts.setting = 1;  // simplified Chinese
    texts.ChooseLanguage(Language::SimplifiedChinese);
    FunctionRecord working = FromTemplate("HotKey");
    runDialog("HotKey", working, [&] {
        const auto ok = texts.LanguageText(80);
        EXPECT_EQ(dialog.page()->FindSkinControl("OK")->caption,
                  QString::fromUtf8(ok.data(), static_cast<qsizetype>(ok.size())));
        EXPECT_NE(dialog.page()->FindSkinControl("OK")->caption, "OK");
        EXPECT_EQ(dialog.page()->FindSkinControl("None")->caption, QString::fromUtf8("无"));
        EXPECT_EQ(dialog.page()->FindSkinControl("Ctrl")->caption, "Ctrl");
        dialog.cancel();
    });
}

// The three fields of the repeated-key dialog say what they take: a label
// beside each, and a tooltip on the label and the field, in each language.
TEST_F(Dialogs, RepeatedKeyFieldsHaveLabelsAndTooltipsInEachLanguage) {
    const auto row = [&](int r) {
        const std::string_view t = texts.LanguageText(r);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    };
    QString englishTip;
    for (const auto& [setting, system] :
         {std::pair{0, Language::English}, {1, Language::SimplifiedChinese}, {2, Language::TraditionalChinese}}) {
        SCOPED_TRACE(setting);
        texts.setting = setting;
        texts.ChooseLanguage(system);
        FunctionRecord working = FromTemplate("KeyboardRepeat");
        runDialog("KeyboardRepeat", working, [&] {
            const std::tuple<const char*, QWidget*, QString> fields[] = {
                {"Key Caption", dialog.keyField(), row(text::kRepeatedKeyTip)},
                {"Speed Caption", dialog.speedEdit(), row(text::kFireSpeedHint)},
                {"Times Caption", dialog.repeatEdit(), row(text::kRepeatTimesTip)}};
            for (const auto& [label, field, tip] : fields) {
                const SkinControl* control = dialog.page()->FindSkinControl(label);
                ASSERT_NE(control, nullptr) << label;
                EXPECT_TRUE(control->visible) << label;
                EXPECT_FALSE(control->caption.isEmpty()) << label;
                EXPECT_FALSE(tip.isEmpty()) << label;
                EXPECT_EQ(control->toolTip, tip) << label;
                EXPECT_EQ(field->toolTip(), tip) << label;
            }
            EXPECT_EQ(dialog.page()->FindSkinControl("Key Caption")->caption, row(text::kRepeatedKeyLabel));
            if (setting == 0) englishTip = dialog.keyField()->toolTip();
            else EXPECT_NE(dialog.keyField()->toolTip(), englishTip);
            dialog.cancel();
        });
    }
    // The macro manager's own use of the times field carries no tooltip of
    // the dialog.
    FunctionRecord record{};
    runManager(record, [&] { EXPECT_TRUE(window.repeatEdit()->toolTip().isEmpty()); });
}

}  // namespace
}  // namespace varkel::testing
