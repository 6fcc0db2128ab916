// Windows opened from the main window go with it, on a real X server: the
// keyboard removed or the program ended while the message box, or the macro
// window with its own message box on top, is open leaves none of them on
// the screen, and nothing they were asked changes.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <functional>

#include "keys/function_catalogue.h"
#include "macros/macro_table.h"
#include "macros/macro_window.h"
#include "skin/skin_message.h"
#include "x11_test.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

class OwnedWindows : public testing::X11Test {
protected:
    // The program with the keyboard plugged in and its window shown.
    void startProgram() {
        rig_ = std::make_unique<testing::ProgramRig>();
        // The library holds "Fire", which the macro window is opened on.
        MacroTable file(rig_->core.store);
        file.loadMacroFile(false);
        ASSERT_EQ(file.addMacro(), 0);
        ASSERT_TRUE(file.renameMacro(0, u"Fire") && file.saveMacroFile());

        MainWindow& window = *rig_->window;
        ASSERT_TRUE(window.buildMainWindow());
        window.move(40, 40);
        rig_->start(true);  // a tray: the removal hides the window
        ASSERT_TRUE(rig_->plug());
        ASSERT_TRUE(WaitFor([&] {
            return window.windowHandle() && window.windowHandle()->isExposed() && window.isActiveWindow() &&
                   rig_->core.link.idle();
        }));
    }

    QPoint centreOf(const char* control) {
        SkinPage& page = *rig_->window->pages().mainPage();
        const SkinRect& r = page.FindSkinControl(control)->main.rect;
        return page.picture()->mapToGlobal(QPoint(r.left + r.width() / 2, r.top + r.height() / 2));
    }

    // Nothing of the program is left on the screen.
    bool nothingShown() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) return false;
        return !QApplication::activeModalWidget();
    }

    std::unique_ptr<testing::ProgramRig> rig_;
};

TEST_F(OwnedWindows, GoWhenTheKeyboardIsRemovedOrTheProgramEnds) {
    struct Closer {
        const char* what;
        std::function<void(testing::ProgramRig&)> close;
    };
    const Closer closers[] = {{"keyboard removed",
                               [](testing::ProgramRig& rig) {
                                   rig.model.unplug();
                                   rig.backend->pump();
                               }},
                              {"tray Exit", [](testing::ProgramRig& rig) { rig.window->exitProgram(); }}};
    for (const Closer& closer : closers) {
        for (const bool macroWindow : {false, true}) {
            SCOPED_TRACE(std::string(closer.what) + (macroWindow ? ", macro window" : ", message box"));
            ASSERT_NO_FATAL_FAILURE(startProgram());
            testing::ProgramRig& rig = *rig_;
            MainWindow& window = *rig.window;
            const ProfileRecord before = rig.core.profiles.edited();
            SkinMessageBox& box = *window.hint();
            MacroWindow& macros = *window.macroWindow();

            // Once the message box is painted, the closer acts.
            bool closed = false;
            const auto boxConnection = QObject::connect(&box, &SkinMessageBox::pageShown, &box, [&] {
                QTimer::singleShot(0, &box, [&] {
                    ASSERT_TRUE(WaitFor([&] { return box.windowHandle() && box.windowHandle()->isExposed(); }));
                    closer.close(rig);
                    closed = true;
                });
            });
            // A window left open would hold its modal loop for ever: it is
            // closed by hand, so the fault fails the test instead of hanging it.
            bool rescued = false;
            QTimer rescue;
            rescue.setSingleShot(true);
            QObject::connect(&rescue, &QTimer::timeout, [&] {
                rescued = true;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
            });
            rescue.start(15000);
            bool confirmed = true;
            if (macroWindow) {
                // "Delete" asks with the message box over the macro window.
                const auto macroConnection = QObject::connect(&macros, &MacroWindow::windowShown, &macros, [&] {
                    QTimer::singleShot(0, &macros, [&] {
                        ASSERT_EQ(macros.selectedMacro(), 0);
                        macros.page()->FireControlClick("BUTTON_Delete");
                    });
                });
                QTimer::singleShot(0, &window, [&] {
                    FunctionRecord working{};
                    working.header.name.setText(u"Fire");
                    confirmed = window.runRecordDialog(*findFunctionEntry("MacroManagement"), working);
                });
                ASSERT_TRUE(WaitFor([&] { return closed && !confirmed; }, 20000));
                QObject::disconnect(macroConnection);
            } else {
                clickAt(centreOf("Default Setting"));
                ASSERT_TRUE(WaitFor([&] { return closed; }, 20000));
            }
            QObject::disconnect(boxConnection);

            EXPECT_TRUE(WaitFor([&] { return nothingShown(); }));
            EXPECT_FALSE(rescued);
            EXPECT_FALSE(box.isVisible());
            EXPECT_FALSE(macros.isVisible());
            // Each was answered as Cancel: no reset, no macro deleted.
            EXPECT_EQ(0, std::memcmp(&rig.core.profiles.edited(), &before, sizeof before));
            MacroTable file(rig.core.store);
            file.loadMacroFile(false);
            EXPECT_EQ(file.count(), 1);
            rig_.reset();
        }
    }
}

}  // namespace
}  // namespace varkel::app
