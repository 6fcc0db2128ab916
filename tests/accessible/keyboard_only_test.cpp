// The main window worked with the keyboard alone, through real key events of
// an X server of the test's own: not one pointer event is made.
#include "../app/x11_test.h"
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "app/main_pages.h"
#include "keys/assignment_menu.h"
#include "keys/text_dialog.h"
#include "skin/centred_edit.h"
#include "macros/key_capture_dialog.h"

namespace varkel::app {
namespace {

using testing::KeysymOf;
using testing::WaitFor;

class KeyboardOnly : public testing::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (!x11Ready()) return;
        qApp->installEventFilter(&keysTaken_);
        rig = std::make_unique<testing::ProgramRig>();
        ASSERT_TRUE(rig->window->buildMainWindow());
        rig->start();
        ASSERT_TRUE(rig->plug());
        rig->window->show();
        rig->window->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return rig->window->isActiveWindow() && rig->core.link.idle(); }));
    }

    // Presses `key` (with Shift when asked) and waits until the program has
    // taken its release: the X server has the key at once, but the program
    // reads it from its connection a moment later, and a test that looks at
    // the focus before then would press again and go past its mark.
    void press(const char* key, bool shift = false) {
        const int before = keysTaken_.released;
        if (shift)
            input_->inject({{KeysymOf("Shift_L"), true, 0}, {KeysymOf(key), true, 0}, {KeysymOf(key), false, 0},
                            {KeysymOf("Shift_L"), false, 0}});
        else
            input_->pressKey(KeysymOf(key));
        input_->sync();
        WaitFor([&] { return keysTaken_.released > before; }, 2000);
    }
    // The control the keyboard works on the page whose picture has the focus.
    const SkinControl* focused(SkinPage& page) const {
        return page.picture() && page.picture()->hasFocus() ? page.focusedControl() : nullptr;
    }
    // Presses Tab until `name` on `page` has the focus; false after `most`.
    bool tabTo(SkinPage& page, std::string_view name, int most = 80) {
        for (int i = 0; i < most; ++i) {
            if (WaitFor([&] { return focused(page) && focused(page)->name == name; }, 100)) return true;
            press("Tab");
        }
        return false;
    }

    // Counts the key releases the program's widgets are handed.
    struct KeysTaken : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyRelease) ++released;
            return false;
        }
        int released = 0;
    };

    std::unique_ptr<testing::ProgramRig> rig;
    KeysTaken keysTaken_;
};

TEST_F(KeyboardOnly, TabToAssignmentAssignAStringToP1AndApplyItReachesTheKeyboard) {
    SkinPage& main = *rig->window->pages().mainPage();
    const FunctionBlock before = rig->core.profiles.edited().slots[0].block;
    ASSERT_TRUE(tabTo(main, "Assignment Page"));
    press("space");
    ASSERT_TRUE(WaitFor([&] { return rig->window->pages().lastPage() == kAssignmentPage; }));

    // F6 goes to the next page of the window, past the keyboard picture's
    // hundred keys.
    SkinPage& assignment = *rig->window->pages().contentPage(kAssignmentPage);
    for (int i = 0; i < 4 && !assignment.picture()->hasFocus(); ++i) press("F6");
    ASSERT_TRUE(tabTo(assignment, "Macro Button1")) << [&] {
        std::string names;
        for (const SkinControl* c : assignment.WorkedControls()) names += c->name + ", ";
        QWidget* f = QApplication::focusWidget();
        return names + " focus: " + (f ? f->objectName().toStdString() : "none");
    }();
    AssignmentMenu& menu = *rig->window->assignmentMenu();
    QAction* assignString = menu.entryAction("AssignString");
    ASSERT_NE(assignString, nullptr);
    TextDialog& dialog = *rig->window->textDialog();
    // The menu and then the dialog run modal loops of their own: the keys
    // that work them are sent from inside those loops.
    bool menuWorked = false;
    std::string seen;
    bool dialogWorked = false;
    bool tabReachedOk = false;
    QObject::connect(&dialog, &TextDialog::pageShown, &dialog, [&] {
        QMetaObject::invokeMethod(&dialog, [&] {
            if (!WaitFor([&] { return dialog.isActiveWindow() && dialog.pathBox().hasFocus(); })) {
                dialog.reject();
                return;
            }
            for (const char* key : {"h", "e", "y"}) press(key);
            dialogWorked = WaitFor([&] { return dialog.pathBox().text() == QStringLiteral("hey"); });
            // Tab reaches OK among the dialog's buttons, Shift+Tab comes back.
            auto onOk = [&] {
                SkinPage* page = dialog.page();
                return page && page->picture()->hasFocus() && page->focusedControl() &&
                       page->focusedControl()->name == "OK";
            };
            for (int i = 0; i < 10 && !onOk(); ++i) press("Tab");
            tabReachedOk = onOk();
            for (int i = 0; i < 10 && !dialog.pathBox().hasFocus(); ++i) press("Tab", true);
            press("Return");  // Enter in the box confirms
        }, Qt::QueuedConnection);
    });
    bool menuShown = false;
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        menuShown = true;
        QMetaObject::invokeMethod(&menu, [&] {
            if (!WaitFor([&] { return menu.isVisible(); })) return;
            for (int i = 0; i < 40 && menu.activeAction() != assignString; ++i) {
                QAction* was = menu.activeAction();
                press("Down");
                WaitFor([&] { return menu.activeAction() != was; }, 500);
                seen += (menu.activeAction() ? menu.activeAction()->objectName().toStdString() : "none") + " ";
            }
            menuWorked = menu.activeAction() == assignString;
            press(menuWorked ? "Return" : "Escape");
        }, Qt::QueuedConnection);
    });
    press("space");
    ASSERT_TRUE(WaitFor([&] { return menuShown && !menu.isVisible() && !dialog.isVisible(); }, 20000));
    ASSERT_TRUE(menuWorked) << seen;
    ASSERT_TRUE(dialogWorked);
    EXPECT_TRUE(tabReachedOk) << "Tab goes from the box to the dialog's OK";
    const FunctionRecord& slot = rig->core.profiles.edited().slots[0];
    // Without a window manager nobody gives the focus back to the window
    // once the dialog has gone; a desktop does.
    rig->window->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return rig->window->isActiveWindow(); }));

    // F6 goes to the next page of the window: round to the profile column
    // and the commands, where Apply is.
    for (int i = 0; i < 4 && !(main.picture() && main.picture()->hasFocus()); ++i) press("F6");
    ASSERT_TRUE(tabTo(main, "Apply"));
    press("Return");
    const SlotBlock& onKeyboard = rig->model.image().slots[0];
    ASSERT_TRUE(WaitFor([&] {
        return rig->core.link.idle() && std::memcmp(&onKeyboard.block, &slot.block, sizeof(FunctionBlock)) == 0;
    }));
    EXPECT_NE(std::memcmp(&onKeyboard.block, &before, sizeof(FunctionBlock)), 0) << "P1 holds the text now";
}

// The key field of the shortcut ("Single Key") and the repeated key
// ("Keyboard keys") takes Escape or Tab as its key like any other; once it
// holds a key, Tab leaves it and Escape closes the dialog.
TEST_F(KeyboardOnly, TheKeyFieldsTakeEscapeOrTabThenLetTheKeyboardOut) {
    KeyCaptureDialog& dialog = *rig->window->keyCaptureDialog();
    AssignmentMenu& menu = *rig->window->assignmentMenu();
    SkinPage& assignment = *rig->window->pages().contentPage(kAssignmentPage);
    std::function<void(CentredEdit&)> script;
    bool shown = false;
    QObject::connect(&dialog, &CaptureForm::windowShown, &dialog, [&] {
        shown = true;
        QMetaObject::invokeMethod(&dialog, [&] {
            CentredEdit& field = *dialog.keyField();
            if (WaitFor([&] { return dialog.isActiveWindow() && field.hasFocus(); })) script(field);
            if (dialog.isVisible()) dialog.cancel();
        }, Qt::QueuedConnection);
    });
    auto run = [&](const char* entry) {
        shown = false;
        QTimer::singleShot(0, &menu, [&] { menu.close(); });
        assignment.FireControlClick("Macro Button2");
        menu.entryAction(entry)->trigger();
        return WaitFor([&] { return shown && !dialog.isVisible(); }, 20000);
    };

    const struct {
        const char* entry;
        const char* key;
    } cases[] = {{"HotKey", "Escape"}, {"HotKey", "Tab"}, {"KeyboardRepeat", "Escape"}, {"KeyboardRepeat", "Tab"}};
    for (const auto& c : cases) {
        const std::string what = std::string(c.entry) + ", " + c.key;
        const bool escape = std::string_view(c.key) == "Escape";
        QString took;
        bool keyboardOut = false;
        script = [&](CentredEdit& field) {
            field.clear();
            press(c.key);
            WaitFor([&] { return !field.text().isEmpty(); }, 2000);
            took = field.text();
            press(c.key);
            keyboardOut = WaitFor([&] { return escape ? !dialog.isVisible() : !field.hasFocus(); }, 2000);
        };
        ASSERT_TRUE(run(c.entry)) << what;
        EXPECT_FALSE(took.isEmpty()) << what << ": the key is taken";
        EXPECT_TRUE(keyboardOut) << what << (escape ? ": the dialog closes" : ": the focus leaves the field");
    }
}

}  // namespace
}  // namespace varkel::app
