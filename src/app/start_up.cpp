#include "profiles/profile_set.h"

#include "app/start_up.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdlib>

#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/keyboard_service.h"
#include "app/main_window.h"
#include "app/modal_front.h"
#include "app/program_core.h"
#include "app/program_folder.h"
#include "app/program_start.h"
#include "app/tray_icon.h"
#include "platform/hid/termination_signals.h"
#include "platform/window/minimise.h"
#include "platform/window/window_manager.h"

namespace varkel::app {

namespace {

// How long a first instance may take to end after a "Destroy" start.
constexpr std::chrono::milliseconds kDestroyWait{2000};

void ShowPlainMessage(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProgramTitle), text, QMessageBox::Ok);
    box.exec();
}

// A second instance: asks the first one to show itself or, in destroy mode,
// to quit, and ends it when it does not. An instance still starting up (no
// listener yet) is left alone.
int SignalFirstInstance(const QString& runtimeFolder, const StartOptions& options) {
    std::optional<FirstInstance> first = FirstInstance::Reach(runtimeFolder);
    if (!first || !first->send(options.destroy ? InstanceRequest::Quit : InstanceRequest::Show)) return 0;
    if (options.destroy) first->end(kDestroyWait);
    return 0;
}

// Runs `then` from the event loop once `window` has drawn its first frame
// (its native window was exposed, and the widgets painted in that
// handling), also when it is shown only later (for the first keyboard, from
// the tray), and in any case within a second.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then)) {
        window.installEventFilter(this);
        if (window.isVisible()) watchNative(window);
        QTimer::singleShot(1000, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            watchNative(*static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched) &&
                   static_cast<QWindow*>(watched)->isExposed()) {
            finish();
        }
        return false;
    }

private:
    void watchNative(QWidget& window) {
        if (QWindow* native = window.windowHandle()) native->installEventFilter(this);
    }
    void finish() {
        if (finished_) return;
        finished_ = true;
        QTimer::singleShot(0, this, [this] {
            then_();
            deleteLater();
        });
    }
    std::function<void()> then_;
    bool finished_ = false;
};

void AfterFirstFrame(QWidget& window, std::function<void()> then) { new FirstFrame(window, std::move(then)); }

// The desktop's names from the environment, read here once with the session.
platform::DesktopFacts DesktopFactsOf(platform::DisplaySession session) {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char* sway = std::getenv("SWAYSOCK");
    return {session, desktop ? desktop : "", sway && *sway,
            session == platform::DisplaySession::X11 ? platform::WindowManagerRunning() : true};
}

}  // namespace

void ConnectServiceToWindow(KeyboardService& service, MainWindow& window) {
    QObject::connect(&service, &KeyboardService::showWindowRequested, &window,
                     [&window] { window.ShowMainWindow(true, false); });
    qApp->installEventFilter(&service);
}

int RunProgram() {
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromLatin1(kProgramTitle));
    // Names the windows to the desktop after the program's desktop entry:
    // the Wayland app id, which docks and trays match with the entry's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("varkel"));
    const StartOptions options = ParseCommandLine(QCoreApplication::arguments().mid(1));
    const platform::ProgramFolders folders = platform::LocateProgramFolders();
    if (!platform::MakeWritableFolders(folders))
        qWarning("Cannot create %s: settings and profiles are not kept.", folders.settings.c_str());

    // Decided once: what differs between X11 and Wayland is told this.
    const platform::DisplaySession session = platform::ApplicationDisplaySession();
    ProgramCore core(folders, std::make_unique<hid::DeviceList>(), platform::MakeKeyRepeatControl(session), {},
                     session);
    try {
        core.loadSettings();
    } catch (const InvalidIntegerError& error) {
        ShowPlainMessage(QString::fromStdString(error.what()));
        return 1;
    }
    core.chooseLanguage(QLocale::system().name());

    // Without a runtime folder of the user's own there is no safe place for
    // the lock and the socket: the program then runs without the
    // single-instance check rather than not at all.
    const QString runtimeFolder = UserRuntimeFolder();
    InstanceChannel channel(runtimeFolder);
    if (runtimeFolder.isEmpty()) {
        qWarning("No runtime folder of this user: a second start is not noticed.");
        if (options.destroy) return 0;
    } else if (!channel.claim()) {
        return SignalFirstInstance(runtimeFolder, options);
    } else if (options.destroy) {
        return 0;
    }

    core.loadProfilesAndMacros();
    MainWindow window(core, FolderText(folders.files));
    if (!window.buildMainWindow()) {
        ShowPlainMessage(QString::fromLatin1(kNoSkinFilesMessage));
        return 1;
    }
    WiringOptions wiring;
    wiring.trayAvailable = TrayIcon::available();
    wiring.firstShow = options.firstShow;
    wiring.minimiseOffered = platform::OffersMinimise(DesktopFactsOf(session));
    WireProgram(core, window, wiring);

    // A click on a window that a dialog blocks brings the dialog back.
    ModalFront modalFront(session);
    hid::TerminationSignals termination;
    QObject::connect(&termination, &hid::TerminationSignals::received, &window, &MainWindow::exitProgram);
    QObject::connect(&window, &MainWindow::exitFinished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&channel, &InstanceChannel::showRequested, &window, [&window] { window.ShowMainWindow(true, false); });
    QObject::connect(&channel, &InstanceChannel::quitRequested, &window, &MainWindow::exitProgram);
    if (channel.claimed()) channel.listen();

    GoLive(core, window, true);
    // The first text key must find the typer ready, but opening it (a
    // connection of its own to the compositor, a few round trips) must not
    // hold back the window's first frame.
    AfterFirstFrame(window, [&core] { core.keyActions.prepareTyping(); });
    // Scripts reach the program once its window has had its first frame,
    // or a second after the start.
    KeyboardService service(core);
    ConnectServiceToWindow(service, window);
    AfterFirstFrame(window, [&service] {
        if (!service.publish(QDBusConnection::sessionBus()))
            qWarning("No session bus: varkelctl and scripts cannot reach the program.");
    });
    return QApplication::exec();
}

}  // namespace varkel::app
