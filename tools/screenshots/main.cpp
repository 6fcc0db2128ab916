// varkel-screenshots: opens the program's main window on the current X
// display against whatever keyboard is plugged in (scripts/screenshots.sh
// starts the simulated one), brings it into the states the README shows and
// saves each as a PNG: the backlight page with its colour field, the keyboard
// page with live colours and a rubber band being drawn, and the effect menu
// open. The window is the program's own, driven through its pages.
//
//   varkel-screenshots PROGRAM_FOLDER OUTPUT_FOLDER [--language 0|1|2] [--suffix TEXT]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "app/program_core.h"
#include "lighting/backlight_page.h"
#include "lighting/colour_space.h"
#include "lighting/effects.h"
#include "lighting/lighting_pages.h"
#include "platform/hid/device_list.h"
#include "platform/repeat/key_repeat.h"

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
    QPoint cursor;
    SkinPointerState state() {
        SkinPointerState s = SystemPointerState();
        s.leftButtonDown = [this] { return down; };
        s.cursorPos = [this] { return cursor; };
        return s;
    }
};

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
    core.connectKeyboard(0);
    window.startTray(false);
    window.setReady(true);
    core.link.setReady(true);
    core.devices->enumerateNow();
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
    ProfileRecord& record = core.profiles.edited();
    const int slot = record.settings.block.activeLightSlot;
    if (slot < 4) {
        for (int key = 0; key < kKeyCount; ++key) {
            const auto place = core.leds.matrix().keyLedPosition(key);
            if (!place) continue;
            const HsvColour hue{place->column * 360.0 / 18.0, 1.0, 1.0};
            setKeyColour(record, core.leds.matrix(), slot, key, packedOfHsv(hue));
        }
        core.sync.PreviewChange(device::KeyColourArea(slot));
    }
    Settle(600);
    if (SkinPage* keys = window.pages().keyboardPage(); keys && keys->picture()) {
        DrawnDrag drag;
        keys->setPointerState(drag.state());
        const SkinControl* last = keys->FindSkinControl("KEY_SPACE");
        const QPoint start(4, keys->backBuffer().height() - 4);
        const QPoint end = last ? QPoint(last->main.rect.left + 40, last->main.rect.top - 50) : QPoint(300, 150);
        drag.down = true;
        drag.cursor = keys->picture()->mapToGlobal(start);
        keys->MouseEvent(start.x(), start.y(), true, true);
        drag.cursor = keys->picture()->mapToGlobal(end);
        keys->MouseEvent(end.x(), end.y(), true, true);
        Settle(200);
        ok = Save(window, out + QStringLiteral("keyboard") + tail) && ok;
        drag.down = false;
        keys->MouseEvent(end.x(), end.y(), false, true);
        keys->setPointerState(SystemPointerState());
    }
    window.exitProgram();
    return ok ? 0 : 1;
}
