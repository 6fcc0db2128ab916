// The windows that controls of the main window open, on a real X server:
// clicked with real pointer events, each must be painted on the screen,
// close with Escape without changing anything, and leave the main window
// ready for the next click.
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "support/link_rig.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app/program_core.h"
#include "skin/skin_message.h"
#include "x11_test.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

// What the screen shows now in `area` (global coordinates).
QImage ScreenPixels(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool SameRgb(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

// The message box is drawn from its page's back buffer: every pixel of the
// box's shape on the screen is the buffer's.
bool ShowsItsPage(QWidget* window) {
    auto* box = qobject_cast<SkinMessageBox*>(window);
    if (!box || !box->page()) return false;
    const QImage& buffer = box->page()->backBuffer();
    const QImage screen = ScreenPixels(QRect(box->mapToGlobal(QPoint(0, 0)), buffer.size()));
    const QRegion shape = box->mask().isEmpty() ? QRegion(buffer.rect()) : box->mask();
    int compared = 0;
    for (const QRect& r : shape) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!SameRgb(screen.pixel(x, y), buffer.pixel(x, y))) return false;
                ++compared;
            }
        }
    }
    return compared > 0;
}

// Each item of the menu looks on the screen as the menu draws it.
bool ShowsItsItems(QWidget* window) {
    auto* menu = qobject_cast<QMenu*>(window);
    if (!menu || menu->actions().isEmpty()) return false;
    const QImage drawn = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage screen = ScreenPixels(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()));
    for (QAction* action : menu->actions()) {
        const QRect r = menu->actionGeometry(action);
        std::set<QRgb> colours;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!SameRgb(screen.pixel(x, y), drawn.pixel(x, y))) return false;
                colours.insert(screen.pixel(x, y) & 0xFFFFFF);
            }
        }
        if (colours.size() < 2) return false;  // no text drawn
    }
    return true;
}

bool NotOneColour(QWidget* window) {
    if (!qobject_cast<QFileDialog*>(window)) return false;
    const QImage screen = ScreenPixels(window->frameGeometry());
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (!SameRgb(screen.pixel(x, y), screen.pixel(0, 0))) return true;
    return false;
}

QWidget* OpenModal() { return QApplication::activeModalWidget(); }
QWidget* OpenPopup() { return QApplication::activePopupWidget(); }

struct Outcome {
    bool opened = false;
    bool painted = false;
    bool closedByEscape = false;
    // Stacked and placed by the window system as a child of the main
    // window, which Wayland compositors need to centre dialogs and place
    // pop-ups; and of one size, so that a tiling compositor floats it.
    bool childOfMainWindow = false;
    bool fixedSize = false;
};

class ClickedWindows : public testing::X11Test {
protected:

    // The program as start-up wires it, on a program folder of its own,
    // with no keyboard plugged in and no tray.
    struct Rig {
        Rig()
            : backend(new sim::FirmwareBackend(model)),
              keyRepeat(new testing::FakeKeyRepeat),
              core(platform::PortableFolders(folder.path()), std::make_unique<hid::DeviceList>(sim::FirmwareBackend::Only(backend)),
                   std::unique_ptr<platform::KeyRepeatControl>(keyRepeat)) {
            model.unplug();
            core.loadSettings();
            core.chooseLanguage(QStringLiteral("en_GB"));
            core.loadProfilesAndMacros();
            window = std::make_unique<MainWindow>(core, folder.withSeparator());
        }
        testing::ProgramFolderFixture folder;
        sim::FirmwareModel model;
        sim::FirmwareBackend* backend;  // owned by the device list
        testing::FakeKeyRepeat* keyRepeat;  // owned by the core
        ProgramCore core;
        std::unique_ptr<MainWindow> window;
    };

    void SetUp() override {
        X11Test::SetUp();
        if (!x11Ready()) return;
        rig_ = std::make_unique<Rig>();
        MainWindow& window = *rig_->window;
        ASSERT_TRUE(window.buildMainWindow());
        app::WiringOptions wiring;
        wiring.trayAvailable = false;
        wiring.settleMs = 0;
        wiring.gameProfiles = false;
        app::WireProgram(rig_->core, window, wiring);
        app::GoLive(rig_->core, window, false);
        window.move(40, 40);
        window.ShowMainWindow(true, false);
        ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed() &&
                                          window.isActiveWindow(); }));
    }

    QPoint centreOf(const char* control) {
        SkinPage& page = *rig_->window->pages().mainPage();
        const SkinControl* c = page.FindSkinControl(control);
        EXPECT_NE(c, nullptr) << control;
        if (!c) return {};
        const SkinRect& r = c->main.rect;
        return page.picture()->mapToGlobal(QPoint(r.left + r.width() / 2, r.top + r.height() / 2));
    }

    // Clicks the control and, inside the window's own loop, waits for the
    // window `find` answers to be painted as `painted` says, then presses
    // Escape. A window that does not close is closed by hand, so that a
    // fault fails the test instead of hanging it.
    Outcome clickAndClose(const char* control, const std::function<QWidget*()>& find,
                          const std::function<bool(QWidget*)>& painted) {
        Outcome outcome;
        QPointer<QWidget> opened;
        QDeadlineTimer paintDeadline(10000);
        std::optional<QDeadlineTimer> closeDeadline;  // set once Escape is pressed
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!opened) {
                opened = find();
                if (!opened) return;
                outcome.opened = true;
                const QWindow* handle = opened->windowHandle();
                outcome.childOfMainWindow = handle && handle->transientParent() == rig_->window->windowHandle();
                outcome.fixedSize = opened->minimumSize() == opened->maximumSize();
            }
            if (!closeDeadline) {
                const bool exposed = opened->windowHandle() && opened->windowHandle()->isExposed();
                outcome.painted = exposed && painted(opened);
                if (outcome.painted || paintDeadline.hasExpired()) {
                    pressEscape();
                    closeDeadline = QDeadlineTimer(5000);
                }
            } else if (opened->isVisible() && closeDeadline->hasExpired()) {
                opened->close();
            }
        });
        probe.start();
        clickAt(centreOf(control));
        const bool done = WaitFor([&] { return closeDeadline && (!opened || !opened->isVisible()) &&
                                               !OpenModal() && !OpenPopup(); },
                                  20000);
        outcome.closedByEscape = done && !closeDeadline->hasExpired();
        return outcome;
    }

    std::unique_ptr<Rig> rig_;
};

TEST_F(ClickedWindows, EachIsPaintedAndEscapeClosesItWithoutAChange) {
    const int language = rig_->core.texts.setting;
    const ProfileSet profiles = rig_->core.profiles;
    const auto unchanged = [&] {
        if (rig_->core.texts.setting != language) return false;
        for (int i = 0; i < kProfileCount; ++i)
            if (std::memcmp(rig_->core.profiles.profile(i).bytes(), profiles.profile(i).bytes(), sizeof(ProfileRecord)) != 0)
                return false;
        return true;
    };

    EXPECT_EQ(rig_->window->minimumSize(), rig_->window->maximumSize());
    struct Case {
        const char* control;
        std::function<QWidget*()> find;
        std::function<bool(QWidget*)> painted;
        bool skinned;  // drawn by a skin page, of the page's size
    };
    const Case cases[] = {
        {"Default Setting", OpenModal, ShowsItsPage, true},
        {"Language", OpenPopup, ShowsItsItems, false},
        {"Load", OpenModal,
         [](QWidget* window) {
             auto* dialog = qobject_cast<QFileDialog*>(window);
             return NotOneColour(window) &&
                    dialog->nameFilters() == QStringList({QStringLiteral("Varkel keyboard profile (*.pro)")});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const Outcome outcome = clickAndClose(c.control, c.find, c.painted);
        EXPECT_TRUE(outcome.opened);
        EXPECT_TRUE(outcome.painted);
        EXPECT_TRUE(outcome.closedByEscape);
        EXPECT_TRUE(outcome.childOfMainWindow);
        EXPECT_TRUE(outcome.fixedSize || !c.skinned);
        EXPECT_TRUE(unchanged());
    }

    // The main window still takes clicks: a page tab switches the page.
    const int before = rig_->window->pages().lastPage();
    const int other = before == kPerformancePage ? kAssignmentPage : kPerformancePage;
    clickAt(centreOf(kPageTabs[other].data()));
    EXPECT_TRUE(WaitFor([&] { return rig_->window->pages().lastPage() == other; }));
}

// The language menu is a skin menu under its control: one entry per
// language, named and drawn in its own script, the language shown now
// checked; a click on an entry switches to it.
TEST_F(ClickedWindows, TheLanguageMenuNamesEachLanguageInItsOwnScriptAndChecksTheCurrentOne) {
    struct Seen {
        QStringList names;
        QStringList checked;
        QStringList faces;
        QPoint at;
        int background = 255;
    };
    // Opens the menu, notes what it shows, then clicks `entry` (or presses Escape).
    const auto openAndChoose = [&](const char* entry) {
        Seen seen;
        bool chosen = false;
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(OpenPopup());
            if (chosen || !menu || !menu->windowHandle() || !menu->windowHandle()->isExposed()) return;
            chosen = true;
            for (QAction* action : menu->actions()) {
                seen.names << action->objectName();
                if (action->isChecked()) seen.checked << action->objectName();
                seen.faces << action->font().family();
            }
            seen.at = menu->pos();
            const QImage drawn = menu->grab().toImage();
            seen.background = qGray(drawn.pixel(drawn.width() - 3, drawn.height() / 2));
            QAction* target = menu->findChild<QAction*>(QLatin1String(entry));
            if (target)
                clickAt(menu->mapToGlobal(menu->actionGeometry(target).center()));
            else
                pressEscape();
        });
        probe.start();
        clickAt(centreOf("Language"));
        EXPECT_TRUE(WaitFor([&] { return chosen && !OpenPopup(); }, 20000));
        return seen;
    };

    const Seen first = openAndChoose("LanguageChS");
    EXPECT_EQ(first.names, QStringList({"LanguageEng", "LanguageChS", "LanguageChT"}));
    EXPECT_EQ(first.checked, QStringList({"LanguageEng"}));
    EXPECT_LT(first.background, 64);
    const SkinControl* language = rig_->window->pages().mainPage()->FindSkinControl("Language");
    ASSERT_NE(language, nullptr);
    const SkinRect& r = language->main.rect;
    EXPECT_EQ(first.at, rig_->window->pages().mainPage()->picture()->mapToGlobal(QPoint(r.left + 1, r.bottom)));
    ASSERT_EQ(first.faces.size(), 3);
    const QFontDatabase::WritingSystem scripts[] = {QFontDatabase::Latin, QFontDatabase::SimplifiedChinese,
                                                    QFontDatabase::TraditionalChinese};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(QFontDatabase::writingSystems(first.faces[i]).contains(scripts[i])) << first.faces[i].toStdString();
    EXPECT_TRUE(WaitFor([&] { return rig_->core.texts.setting == 1; }));

    const Seen second = openAndChoose("none");
    EXPECT_EQ(second.checked, QStringList({"LanguageChS"}));
    EXPECT_EQ(rig_->core.texts.setting, 1);
}

}  // namespace
}  // namespace varkel::app
