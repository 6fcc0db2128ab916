// varkel-screenshots: opens the program's main window on the current X
// display against whatever keyboard is plugged in (scripts/screenshots.sh
// starts the simulated one), brings it into the states the README shows and
// saves each as a PNG: the backlight page with its colour field, the keyboard
// page with live colours and a rubber band being drawn, and the effect menu
// open. In English it goes on to the performance page with keys typed into
// its test box, and to the assignment page, where it gives P1 a macro
// recorded in the macro window, P2 a program to launch, P3 a text to type
// and P4 a multimedia function, each through the assignment menu, saving the
// menu, the macro window (with its edit menu) and the text dialogs on the
// way; it also opens the language menu and, last, the profile dialog of
// "Edit". The window is the program's own, driven through its pages; keys
// and some clicks come through the X server (XTest), as the user's would.
//
// With --backlight-only it saves the backlight page alone: for the pictures
// at other scales.
//
//   varkel-screenshots PROGRAM_FOLDER OUTPUT_FOLDER [--language 0|1|2] [--suffix TEXT] [--backlight-only]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "app/program_start.h"
#include "app/program_core.h"
#include "keys/assignment_menu.h"
#include "keys/function_catalogue.h"
#include "keys/text_dialog.h"
#include "macros/macro_window.h"
#include "pages/assignment_page.h"
#include "pages/performance_page.h"
#include "lighting/backlight_page.h"
#include "lighting/colour_space.h"
#include "lighting/effects.h"
#include "lighting/lighting_pages.h"
#include "platform/hid/device_list.h"
#include "platform/repeat/key_repeat.h"
#include "typed_keys.h"

namespace {

namespace fs = std::filesystem;
using namespace varkel;

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Lets the event loop run for a while: the keyboard's LEDs move on and the
// key colour timer paints them.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Save(const QWidget& window, const QString& file, QRect extra = {}) {
    QRect area = window.frameGeometry();
    if (!extra.isNull()) area = area.united(extra);
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = shot.save(file, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// What the keyboard page reads instead of the mouse: a drag the tool draws.
struct DrawnDrag {
    bool down = false;
    SkinPointerState state() {
        SkinPointerState s = SystemPointerState();
        s.leftButtonDown = [this] { return down; };
        return s;
    }
};


// Makes `window` the active window (there is no window manager to do it).
bool Activate(QWidget& window) {
    window.activateWindow();
    window.raise();
    return WaitFor([&] { return QApplication::activeWindow() == &window; }, 3000);
}

// Runs `step` once `widget` is shown, while this object lives: for the
// menus and dialogs that run a modal loop of their own, the step runs
// inside that loop.
class WhenShown {
public:
    WhenShown(QWidget& widget, std::function<void()> step) : poll_(new QTimer(&widget)) {
        QObject::connect(poll_, &QTimer::timeout, [this, &widget, step = std::move(step)] {
            if (!widget.isVisible()) return;
            poll_->stop();
            ran_ = true;
            step();
        });
        poll_->start(50);
    }
    ~WhenShown() { delete poll_.data(); }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;
    bool ran() const { return ran_; }

private:
    QPointer<QTimer> poll_;
    bool ran_ = false;
};

// Chooses `entry` of the open `menu` as the keyboard does: Return on the
// highlighted entry.
void ChooseEntry(QMenu& menu, QAction* entry) {
    if (!entry) {
        menu.close();
        return;
    }
    menu.setActiveAction(entry);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &enter);
}

// The centre of control `name` of `page` on the screen.
QPoint ControlCentre(const SkinPage& page, std::string_view name) {
    const SkinControl* control = page.FindSkinControl(name);
    if (!control || !page.picture()) return {};
    const SkinRect& r = control->main.rect;
    return page.picture()->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

bool ClickControl(const SkinPage& page, std::string_view name) {
    const QPoint at = ControlCentre(page, name);
    return !at.isNull() && screenshots::ClickAt(at.x(), at.y());
}

// The macro window opened from the assignment menu: a new macro named by
// typing, keys recorded with their gaps, the edit menu on a delay row, and
// OK, which gives the key the macro.
void RecordMacro(MacroWindow& macros, const QString& out, bool& ok) {
    Activate(macros);
    SkinPage* page = macros.page();
    if (!page) return;
    page->FireControlClick("BUTTON_New");
    std::vector<screenshots::TimedKey> name = {{"Shift_L", true, 0}, {"G", true, 30}, {"G", false, 40},
                                               {"Shift_L", false, 30}};
    for (const auto& key : screenshots::KeysOfLetters("reeting", 40)) name.push_back(key);
    name.push_back({"Return", true, 40});
    name.push_back({"Return", false, 40});
    ok = screenshots::SendKeys(name) && ok;
    WaitFor([&] { return !macros.naming(); }, 3000);

    page->FireControlClick("BUTTON_Start_Record");
    const std::vector<screenshots::TimedKey> typed = {
        {"Shift_L", true, 0},  {"h", true, 95},  {"h", false, 70},       {"Shift_L", false, 55},
        {"i", true, 120},      {"i", false, 80}, {"Return", true, 160},  {"Return", false, 90}};
    ok = screenshots::SendKeys(typed) && ok;
    ok = WaitFor([&] { return macros.eventList()->count() >= 15; }, 5000) && ok;
    page->FireControlClick("BUTTON_Start_Record");
    Settle(300);
    QListWidget& events = *macros.eventList();
    events.setCurrentRow(5);
    Settle(200);
    ok = Save(macros, out + QStringLiteral("macro-window.png")) && ok;

    if (macros.prepareEventMenu()) {
        QMenu& menu = *macros.eventMenu();
        const QRect row = events.visualItemRect(events.item(5));
        menu.popup(events.viewport()->mapToGlobal(row.center()));
        WaitFor([&] { return menu.isVisible(); }, 3000);
        Settle(200);
        ok = Save(macros, out + QStringLiteral("macro-edit-menu.png"), menu.geometry()) && ok;
        menu.close();
    }
    macros.confirm();
}

// The text dialog of a launch or text key: the box filled, saved, then OK.
void FillTextDialog(TextDialog& dialog, const QString& text, const QString& file, bool& ok) {
    dialog.pathBox().setText(text);
    Settle(300);
    ok = Save(dialog, file) && ok;
    if (SkinPage* page = dialog.page()) {
        page->FireControlClick("OK");
        // A launch path that names no file here is warned about: OK again keeps it.
        if (dialog.isVisible() && dialog.hintWarns()) page->FireControlClick("OK");
    }
}

// The profile dialog of "Edit": the profile named and bound to a game
// program, then OK.
bool ShootProfileDialog(app::MainWindow& window, app::ProgramCore& core, const QString& out) {
    TextDialog* dialog = window.textDialog();
    SkinPage* main = window.pages().mainPage();
    if (!dialog || !main) return false;
    bool ok = true;
    WhenShown fill(*dialog, [&] {
        dialog->nameBox().setText(QStringLiteral("Arena"));
        dialog->pathBox().setText(QStringLiteral("/usr/games/openarena"));
        Settle(300);
        ok = Save(*dialog, out + QStringLiteral("profile-dialog.png")) && ok;
        if (SkinPage* page = dialog->page()) page->FireControlClick("OK");
    });
    main->FireControlClick("Edit");
    const bool named = core.profiles.edited().name.text() == u"Arena";
    if (!named) std::fprintf(stderr, "varkel-screenshots: the profile dialog did not name the profile\n");
    return fill.ran() && named && ok;
}

// The language menu, open under its button in the title row.
bool ShootLanguageMenu(app::MainWindow& window, const QString& file) {
    SkinPage* main = window.pages().mainPage();
    if (!main) return false;
    Activate(window);
    bool ok = false;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu || !menu->isVisible()) return;
        grabber.stop();
        Settle(200);
        ok = Save(window, file, menu->geometry());
        menu->close();
    });
    grabber.start(50);
    main->FireControlClick("Language");
    return ok;
}

// The performance page and the assignment page with its menu, the macro
// window and the text dialogs.
// The focus ring, after Tab has gone from the window's first control to
// Apply: the keyboard alone, no pointer.
bool ShootFocusRing(app::MainWindow& window, const QString& file) {
    Activate(window);
    SkinPage* main = window.pages().mainPage();
    if (!main || !main->picture()) return false;
    auto onApply = [&] {
        return main->picture()->hasFocus() && main->focusedControl() && main->focusedControl()->name == "Apply";
    };
    for (int i = 0; i < 80 && !onApply(); ++i) {
        if (!screenshots::SendKeys({{"Tab", true, 0}, {"Tab", false, 20}})) return false;
        WaitFor(onApply, 100);
    }
    if (!onApply()) {
        std::fprintf(stderr, "varkel-screenshots: Tab did not reach Apply\n");
        return false;
    }
    Settle(200);
    return Save(window, file);
}

bool ShootKeyPages(app::MainWindow& window, app::ProgramCore& core, const QString& out) {
    bool ok = true;
    SkinPage* main = window.pages().mainPage();
    if (!main) return false;

    // The performance page, with a few keys typed into the repeat test box.
    Activate(window);
    main->FireControlClick("Performance Page");
    Settle(300);
    ok = screenshots::SendKeys(screenshots::KeysOfLetters("kkkkkkkkkkkkkkkk", 35)) && ok;
    QLineEdit* testBox = window.performancePage()->repeatTestBox();
    ok = WaitFor([&] { return testBox && testBox->text().size() == 16; }, 3000) && ok;
    Settle(200);
    ok = Save(window, out + QStringLiteral("performance.png")) && ok;

    main->FireControlClick("Assignment Page");
    Settle(300);
    SkinPage* assignment = window.pages().contentPage(app::kAssignmentPage);
    AssignmentMenu* menu = window.assignmentMenu();
    MacroWindow* macros = window.macroWindow();
    TextDialog* dialog = window.textDialog();
    if (!assignment || !menu || !macros || !dialog) return false;

    // P1: a macro, recorded in the macro window the menu opens.
    {
        WhenShown choose(*menu, [&] { ChooseEntry(*menu, menu->entryAction("MacroManagement")); });
        WhenShown record(*macros, [&] { RecordMacro(*macros, out, ok); });
        assignment->FireControlClick(pages::kSlotButtons[0]);
        ok = choose.ran() && record.ran() && ok;
    }
    // P2: a program to launch; P3: a text to type.
    {
        WhenShown choose(*menu, [&] { ChooseEntry(*menu, menu->entryAction("AssignLaunch")); });
        WhenShown fill(*dialog, [&] {
            FillTextDialog(*dialog, QStringLiteral("/usr/bin/gnome-calculator"),
                           out + QStringLiteral("launch-dialog.png"), ok);
        });
        assignment->FireControlClick(pages::kSlotButtons[1]);
        ok = choose.ran() && fill.ran() && ok;
    }
    {
        WhenShown choose(*menu, [&] { ChooseEntry(*menu, menu->entryAction("AssignString")); });
        WhenShown fill(*dialog, [&] {
            FillTextDialog(*dialog, QStringLiteral("gg wp! 好球"), out + QStringLiteral("text-dialog.png"), ok);
        });
        assignment->FireControlClick(pages::kSlotButtons[2]);
        ok = choose.ran() && fill.ran() && ok;
    }
    // P4: the multimedia sub-menu open, saved, and "Play / pause" chosen.
    {
        WhenShown choose(*menu, [&] {
            QAction* media = menu->entryAction("MultiMedia");
            QMenu* sub = media ? media->menu() : nullptr;
            if (!sub) {
                menu->close();
                ok = false;
                return;
            }
            menu->setActiveAction(media);
            ok = WaitFor([&] { return sub->isVisible(); }, 3000) && ok;
            Settle(200);
            ok = Save(window, out + QStringLiteral("assignment-menu.png"), menu->geometry().united(sub->geometry())) &&
                 ok;
            ChooseEntry(*sub, menu->entryAction("PlayPause"));
        });
        assignment->FireControlClick(pages::kSlotButtons[3]);
        ok = choose.ran() && ok;
    }
    // The four keys hold what was chosen.
    const ProfileRecord& edited = core.profiles.edited();
    const bool assigned = edited.slots[0].header.name.text() == u"Greeting" &&
                          edited.launchPaths[1].text() == u"/usr/bin/gnome-calculator" &&
                          edited.sendStrings[2].text() == u"gg wp! 好球" &&
                          edited.slots[3].block.functionCode ==
                              findFunctionEntry("PlayPause")->functionTemplate->functionCode;
    if (!assigned) std::fprintf(stderr, "varkel-screenshots: the keys did not get the functions chosen\n");
    ok = assigned && ok;
    Settle(300);

    // Game mode on, with Alt+Tab disabled, clicked as the user would.
    Activate(window);
    const SettingsBlock& settings = core.profiles.edited().settings.block;
    ok = ClickControl(*assignment, "G Mode On") && ok;
    ok = WaitFor([&] { return settings.gameMode == 1; }, 3000) && ok;
    ok = ClickControl(*assignment, "G Mode Option Dis Alt_Tab") && ok;
    ok = WaitFor([&] { return (settings.gameModeOptions & kDisableAltTab) != 0; }, 3000) && ok;
    Settle(300);
    ok = Save(window, out + QStringLiteral("assignment.png")) && ok;
    return ShootProfileDialog(window, core, out) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Screenshots of the program's main window for the README."};
    std::string programFolder, outputFolder, suffix;
    int language = 0;
    cli.add_option("program-folder", programFolder, "the built program folder (build/bin)")->required();
    cli.add_option("output-folder", outputFolder, "where the PNG files go")->required();
    cli.add_option("--language", language, "0 English, 1 Simplified Chinese, 2 Traditional Chinese")
        ->check(CLI::Range(0, 2));
    cli.add_option("--suffix", suffix, "appended to each file name");
    bool backlightOnly = false;
    cli.add_flag("--backlight-only", backlightOnly, "save the backlight page alone");
    CLI11_PARSE(cli, argc, argv);

    QApplication app(argc, argv);
    // A program folder of its own, so the user's settings stay untouched.
    QTemporaryDir scratch;
    const fs::path folder = scratch.path().toStdString();
    fs::copy_file(fs::path(programFolder) / "config-set.ini", folder / "config-set.ini");
    fs::create_directory_symlink(fs::absolute(fs::path(programFolder) / "skins"), folder / "skins");

    hid::DeviceListOptions devices;
    devices.hidraw = false;  // only virtual keyboards
    app::ProgramCore core(platform::PortableFolders(folder), std::make_unique<hid::DeviceList>(devices),
                          std::make_unique<platform::StoredOnlyKeyRepeat>());
    core.loadSettings();
    core.texts.setting = language;
    core.chooseLanguage(QStringLiteral("en_GB"));
    core.loadProfilesAndMacros();
    app::MainWindow window(core, scratch.path() + QLatin1Char('/'));
    if (!window.buildMainWindow()) {
        std::fprintf(stderr, "varkel-screenshots: the skin in %s is incomplete\n", programFolder.c_str());
        return 1;
    }
    app::WiringOptions wiring;
    wiring.trayAvailable = false;
    wiring.settleMs = 0;
    wiring.gameProfiles = false;
    app::WireProgram(core, window, wiring);
    app::GoLive(core, window, false);
    if (!WaitFor([&] { return core.connection->present() && window.isVisible() && !core.link.busy(); })) {
        std::fprintf(stderr, "varkel-screenshots: no keyboard was found\n");
        return 1;
    }
    window.move(0, 0);
    Settle(800);
    const QString out = QString::fromStdString(outputFolder) + QLatin1Char('/');
    const QString tail = QString::fromStdString(suffix) + QStringLiteral(".png");
    QDir().mkpath(out);
    bool ok = true;

    // The backlight page: effect "Breathe" with its palette and colour field.
    lighting::LightingPages& lighting = window.lighting();
    lighting.backlight().onEffectMenuEntry(3);
    core.sync.PreviewChange(device::PreviewArea::Settings);
    Settle(600);
    ok = Save(window, out + QStringLiteral("backlight") + tail) && ok;
    if (backlightOnly) {
        window.exitProgram();
        return ok ? 0 : 1;
    }

    // The effect menu, open under "Backlight Effect".
    QMenu& menu = lighting.backlight().effectMenu();
    QRect menuArea;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        if (!menu.isVisible()) return;
        grabber.stop();
        Settle(200);
        menuArea = menu.geometry();
        ok = Save(window, out + QStringLiteral("effect-menu") + tail, menuArea) && ok;
        menu.close();
    });
    grabber.start(50);
    if (SkinPage* page = lighting.backlight().page()) page->FireControlClick("Backlight Effect");

    // The keyboard page: the Customize effect with live colours, and a
    // rubber band being drawn over the left of the bottom row.
    lighting.backlight().onEffectMenuEntry(kEffectCustomize);
    core.sync.PreviewChange(device::PreviewArea::Settings);
    // A rainbow across the keys of the slot's colour map.
    const int slot = core.profiles.edited().settings.block.activeLightSlot;
    if (slot < 4) {
        core.profiles.EditEdited([&](ProfileRecord& record) {
            for (int key = 0; key < kKeyCount; ++key) {
                const auto place = core.leds.matrix().keyLedPosition(key);
                if (!place) continue;
                const HsvColour hue{place->column * 360.0 / 18.0, 1.0, 1.0};
                setKeyColour(record, core.leds.matrix(), slot, key, packedOfHsv(hue));
            }
        });
        core.sync.PreviewChange(device::KeyColourArea(slot));
    }
    Settle(600);
    if (SkinPage* keys = window.pages().keyboardPage(); keys && keys->picture()) {
        DrawnDrag drag;
        keys->setPointerState(drag.state());
        const SkinControl* last = keys->FindSkinControl("KEY_SPACE");
        const QPoint start(4, keys->backBuffer().height() / keys->pictureScale() - 4);
        const QPoint end = last ? QPoint(last->main.rect.left + 40, last->main.rect.top - 50) : QPoint(300, 150);
        drag.down = true;
        keys->MouseEvent(start.x(), start.y(), true, true);
        keys->MouseEvent(end.x(), end.y(), true, true);
        Settle(200);
        ok = Save(window, out + QStringLiteral("keyboard") + tail) && ok;
        drag.down = false;
        keys->MouseEvent(end.x(), end.y(), false, true);
        keys->setPointerState(SystemPointerState());
    }
    if (language == 0) {
        ok = ShootLanguageMenu(window, out + QStringLiteral("language-menu.png")) && ok;
        ok = ShootKeyPages(window, core, out) && ok;
        ok = ShootFocusRing(window, out + QStringLiteral("focus-ring.png")) && ok;
    }
    window.exitProgram();
    return ok ? 0 : 1;
}
