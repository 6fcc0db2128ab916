// The program as start-up wires it, on a program folder of its own, with
// the in-process simulated keyboard as the only device.
#pragma once

#include "support/program_folder.h"

#include "support/link_rig.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app/program_core.h"

namespace varkel::testing {

// Unplugged until a test plugs it. The key repeat is a fake one, unless the
// test hands in the system's own (then `keyRepeat` is null).
class ProgramRig {
public:
    explicit ProgramRig(bool withSkins = true, std::unique_ptr<platform::KeyRepeatControl> systemRepeat = nullptr)
        : app(WidgetApp()),
          folder(withSkins),
          backend(new sim::FirmwareBackend(model)),
          keyRepeat(systemRepeat ? nullptr : new FakeKeyRepeat),
          core(platform::PortableFolders(folder.path()), std::make_unique<hid::DeviceList>(sim::FirmwareBackend::Only(backend)),
               systemRepeat ? std::move(systemRepeat) : std::unique_ptr<platform::KeyRepeatControl>(keyRepeat)) {
        model.unplug();
        // No device was open to take the unplug: it is not delivered later,
        // to the first device that opens, as a removal.
        model.takeEvents();
        core.loadSettings();
        core.chooseLanguage(QStringLiteral("en_GB"));
        core.loadProfilesAndMacros();
        window = std::make_unique<app::MainWindow>(core, folder.withSeparator());
    }

    // Start-up after a good build: tray, connection, ready.
    void start(bool trayAvailable = true) {
        app::WiringOptions wiring;
        wiring.trayAvailable = trayAvailable;
        wiring.settleMs = 0;
        app::WireProgram(core, *window, wiring);
        app::GoLive(core, *window, false);
    }

    bool plug() {
        model.plug();
        backend->pump();
        return WaitFor([&] { return core.connection->present(); });
    }

    SkinPage& mainPage() { return *window->pages().mainPage(); }
    void click(const char* name) { window->onMainPageClick(mainPage().FindSkinControl(name)); }

    // First: the core takes the display session from the application object.
    QApplication& app;
    ProgramFolderFixture folder;
    sim::FirmwareModel model;
    sim::FirmwareBackend* backend;  // owned by the device list
    FakeKeyRepeat* keyRepeat;  // owned by the core; null with the system's own
    app::ProgramCore core;
    std::unique_ptr<app::MainWindow> window;
};

}  // namespace varkel::testing
