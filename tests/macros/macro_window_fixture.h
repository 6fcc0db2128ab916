// The macro window and the key-capture dialog on the default skin of the
// build, with a macro file in a folder of its own: opening them modally,
// running a script inside their modal loop, and feeding them key events
// through the application's event filter.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <vector>

#include "i18n/language_tables.h"
#include "macros/key_capture_dialog.h"
#include "macros/macro_file.h"
#include "macros/macro_table.h"
#include "macros/macro_window.h"
#include "skin/skin_message.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace varkel::testing {

inline QString DefaultSkinFolder() {
    const char* folder = std::getenv("VARKEL_PROGRAM_DIR");
    return QString::fromLocal8Bit(folder ? folder : ".") + QStringLiteral("/skins/");
}

// X key codes and key symbols of the keys the tests press.
struct XKey {
    quint32 keycode;
    quint32 keysym;
};
inline constexpr XKey kKeyA{38, 0x61};
inline constexpr XKey kKeyB{56, 0x62};
inline constexpr XKey kKeyF5{71, 0xFFC2};
inline constexpr XKey kKeyF7{73, 0xFFC4};
inline constexpr XKey kKeyCtrl{37, 0xFFE3};
inline constexpr XKey kKeyEsc{9, 0xFF1B};
inline constexpr XKey kKeypad7NumLockOff{79, 0xFF95};
inline constexpr XKey kKeypad7NumLockOn{79, 0xFFB7};
inline constexpr XKey kKeyHome{110, 0xFF50};
inline constexpr XKey kKeypadEnter{104, 0xFF8D};
inline constexpr XKey kVolumeUp{123, 0x1008FF13};

class MacroWindowTest : public ::testing::Test {
protected:
    MacroWindowTest()
        : app_(), table(MacroFilePath(folder.path())),
          messages(DefaultSkinFolder(), texts, nullptr),
          window(DefaultSkinFolder(), table, texts, messages, nullptr),
          dialog(DefaultSkinFolder(), texts, nullptr) {
        texts.setting = 0;
        texts.ChooseLanguage(Language::English);
    }

    // Writes a macro file holding `macros`.
    void writeMacros(const std::vector<FunctionRecord>& macros) {
        std::filesystem::remove(MacroFilePath(folder.path()));
        MacroTable writer(MacroFilePath(folder.path()));
        writer.loadMacroFile(false);
        for (const FunctionRecord& m : macros) {
            const int row = writer.addMacro();
            writer.workingRecord = m;
            writer.storeMacro(row);
        }
        writer.saveMacroFile();
    }

    // Opens the macro manager on `record` and runs `script` inside its modal
    // loop; a script that does not close the window is followed by Cancel.
    DialogResult runManager(FunctionRecord& record, const std::function<void()>& script) {
        return run(window, [&] { return window.runMacroManager(record); }, script);
    }
    // Opens `form` with `open` and runs `script` inside its modal loop.
    static DialogResult run(CaptureForm& form, const std::function<DialogResult()>& open,
                            const std::function<void()>& script) {
        auto connection = QObject::connect(&form, &CaptureForm::windowShown, &form, [&form, script] {
            QTimer::singleShot(0, &form, [&form, script] {
                script();
                if (form.isVisible()) form.cancel();
            });
        });
        const DialogResult result = open();
        QObject::disconnect(connection);
        return result;
    }

    // Answers the next skinned message with the control `answer`.
    void answerNextMessage(const char* answer) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&messages, &SkinMessageBox::pageShown, &messages,
                                       [connection, answer](SkinPage* page) {
                                           QObject::disconnect(*connection);
                                           QTimer::singleShot(0, page, [page, answer] { page->FireControlClick(answer); });
                                       });
    }

    // A click on a control of the page of `form` (the macro window when
    // none is named), as the mouse makes it.
    void clickControl(const char* name) { clickControl(window, name); }
    static void clickControl(CaptureForm& form, const char* name) {
        SkinControl* control = form.page()->FindSkinControl(name);
        ASSERT_NE(control, nullptr) << name;
        const int x = (control->main.rect.left + control->main.rect.right) / 2;
        const int y = (control->main.rect.top + control->main.rect.bottom) / 2;
        // The mouse comes from outside: a checked control takes a new press
        // only after the mouse has left it once.
        form.page()->MouseEvent(0, 0, false, true);
        form.page()->MouseEvent(x, y, false, true);
        form.page()->MouseEvent(x, y, true, true);
        form.page()->MouseEvent(x, y, false, true);
    }

    // One key transition as the X server reports it, sent through the
    // application so that the installed filter sees it.
    bool sendKey(XKey key, bool press, quint64 timestamp, bool autoRepeat = false) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, 0, Qt::NoModifier, key.keycode, key.keysym,
                        0, QString(), autoRepeat);
        event.setTimestamp(timestamp);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        return QApplication::sendEvent(target, &event);
    }
    void tap(XKey key, quint64 down, quint64 up) {
        sendKey(key, true, down);
        sendKey(key, false, up);
    }

    std::vector<uint16_t> eventWords() const {
        std::vector<uint16_t> words;
        for (int i = 0; i < window.eventList()->count(); ++i)
            words.push_back(MacroWindow::RowWord(*window.eventList()->item(i)).value);
        return words;
    }
    std::vector<uint16_t> storedWords(int row) const {
        std::vector<uint16_t> words;
        for (const U16LE& w : MacroEvents(table.record(row).block)) words.push_back(w.get());
        return words;
    }

    struct AppFirst {
        AppFirst() { WidgetApp(); }
    } app_;
    TempFolder folder;
    Localisation texts;
    MacroTable table;
    SkinMessageBox messages;
    MacroWindow window;
    KeyCaptureDialog dialog;
};

// A macro record named `name` with `events`.
inline FunctionRecord NamedMacro(const char16_t* name, std::vector<uint16_t> events = {}) {
    FunctionRecord record = DefaultMacroRecord();
    record.header.name.setText(name);
    for (std::size_t i = 0; i < events.size(); ++i) record.block.events[i].set(events[i]);
    record.block.eventCount = static_cast<uint8_t>(events.size());
    return record;
}

}  // namespace varkel::testing
