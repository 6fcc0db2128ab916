// The tray icon in a real XEmbed tray (trayer) on the test's X server,
// clicked through the server: a double click and a click each open the
// window once. And the window and the tray following a profile chosen by a
// script over the session bus.
#include "x11_test.h"

// Before Xlib, whose macros would take the program's names.
#include "support/program_rig.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include "app/keyboard_bus.h"
#include "app/keyboard_service.h"
#include "app/start_up.h"
#include "support/private_session_bus.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWidget>

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "app/tray_icon.h"
#include "support/program_folder.h"

namespace varkel::testing {
namespace {

using app::TrayIcon;

// The tray, and the test's own view of the display: the tray's selection
// and where the tray put the icon.
class TrayHost {
public:
    TrayHost() : display_(XOpenDisplay(nullptr)) {}
    ~TrayHost() {
        if (tray_.state() != QProcess::NotRunning) {
            tray_.terminate();
            tray_.waitForFinished(5000);
        }
        if (display_) XCloseDisplay(display_);
    }

    // Starts trayer; whether it took the tray selection in time.
    bool start(std::string& why) {
        if (!display_) {
            why = "no display";
            return false;
        }
        // Of fixed size in the top left corner: a tray that grows with its
        // icons moves them while it settles.
        tray_.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
                     QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                     QStringLiteral("200"), QStringLiteral("--height"), QStringLiteral("24")});
        if (!tray_.waitForStarted(5000)) {
            why = "trayer cannot be started (package trayer)";
            return false;
        }
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
        const Atom selection = XInternAtom(display_, name.c_str(), False);
        if (!WaitFor([&] { return XGetSelectionOwner(display_, selection) != None; })) {
            why = "trayer took no tray selection";
            return false;
        }
        return true;
    }

    // Puts the pointer on the icon's centre if the tray has taken the
    // icon's window in and shows it, and the server finds that window under
    // the pointer there; where, when it did. The server alone knows where
    // the tray put the icon (without a window manager Qt is never told).
    std::optional<QPoint> pointAt(const QWidget& icon, XInput& input) {
        const Window window = static_cast<Window>(icon.winId());
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        XWindowAttributes a{};
        if (parent == root || !XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable)
            return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, root, a.width / 2, a.height / 2, &x, &y, &child);
        input.moveTo(x, y);
        if (deepestUnderPointer() != window) return std::nullopt;
        return QPoint(x, y);
    }

private:
    Window deepestUnderPointer() {
        Window window = DefaultRootWindow(display_);
        for (;;) {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned mask = 0;
            if (!XQueryPointer(display_, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == None)
                return window;
            window = child;
        }
    }

    Display* display_;
    QProcess tray_;
};

// Qt's XEmbed icon: the one top-level widget of the tray implementation.
QWidget* XEmbedIconWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QLatin1String(w->metaObject()->className()) == QLatin1String("QSystemTrayIconSys")) return w;
    return nullptr;
}

class XEmbedTray : public X11Test {};

TEST_F(XEmbedTray, ADoubleClickAndAClickOnTheIconEachOpenTheWindowOnce) {
    TrayHost host;
    std::string why;
    if (!host.start(why)) GTEST_SKIP() << why;
    ASSERT_TRUE(WaitFor([] { return TrayIcon::available(); })) << "Qt sees the tray";

    // The built program folder holds the icons.
    TrayIcon tray(QString::fromStdString(BuiltProgramFolder().string()) + QLatin1Char('/'));
    tray.setPlugged(true);
    tray.show();
    // The tray may take the icon in more than once while it starts, Qt
    // making its window anew: the icon is ready once Qt has seen the pointer
    // enter it where it is now.
    std::optional<QPoint> centre;
    ASSERT_TRUE(WaitFor([&] {
        const QWidget* icon = XEmbedIconWidget();
        return icon && (centre = host.pointAt(*icon, *input_)) && icon->underMouse();
    })) << "the tray did not take the icon in";

    // What the tray reports, to know when a click's reports are all in.
    auto* system = tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(system, nullptr);
    QSignalSpy reports(system, &QSystemTrayIcon::activated);
    QSignalSpy opened(&tray, &TrayIcon::showRequested);
    const auto reasons = [&] {
        std::string all;
        for (const QList<QVariant>& r : reports) all += std::to_string(r.at(0).toInt()) + " ";
        return all;
    };
    const auto reported = [&](QSystemTrayIcon::ActivationReason reason) {
        for (const QList<QVariant>& r : reports)
            if (r.at(0).value<QSystemTrayIcon::ActivationReason>() == reason) return true;
        return false;
    };

    // A double click: the double click is its last report.
    clickAt(*centre);
    clickAt(*centre);
    ASSERT_TRUE(WaitFor([&] { return reported(QSystemTrayIcon::DoubleClick); }))
        << "no double click reported; reports: " << reasons();
    EXPECT_EQ(opened.count(), 1) << "a double click opens the window once; reports: " << reasons();

    // A click after it is a click of its own (a third press makes no second
    // double click): one report.
    const qsizetype before = reports.count();
    clickAt(*centre);
    ASSERT_TRUE(WaitFor([&] { return reports.count() > before; })) << "no click reported";
    EXPECT_EQ(reports.count(), before + 1) << reasons();
    EXPECT_EQ(opened.count(), 2) << "a click opens the window";
}

TEST_F(XEmbedTray, TheWindowAndTheTrayFollowAProfileAScriptSelects) {
    TrayHost host;
    std::string why;
    if (!host.start(why)) GTEST_SKIP() << why;
    ASSERT_TRUE(WaitFor([] { return TrayIcon::available(); })) << "Qt sees the tray";
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running()) << bus.error().toStdString();

    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start(true);
    ASSERT_TRUE(rig.plug());
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle() && rig.window->isVisible() && rig.window->tray(); }));
    app::KeyboardService service(rig.core);
    app::ConnectServiceToWindow(service, *rig.window);
    ASSERT_TRUE(service.publish(bus.connect(QStringLiteral("program"))));
    QDBusConnection client = bus.connect(QStringLiteral("script"));
    ASSERT_TRUE(WaitFor([&] { return client.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName)).value(); }));

    QDBusMessage select = QDBusMessage::createMethodCall(QString::fromLatin1(bus::kServiceName),
                                                         QString::fromLatin1(bus::kObjectPath),
                                                         QString::fromLatin1(bus::kInterface), QStringLiteral("SelectProfile"));
    select << 3;
    QDBusPendingCall answer = client.asyncCall(select);
    ASSERT_TRUE(WaitFor([&] { return answer.isFinished(); }));
    ASSERT_FALSE(answer.isError()) << answer.error().message().toStdString();
    // The shown window has its third profile button down, and the tray's
    // menu checks the third profile.
    EXPECT_TRUE(rig.mainPage().IsControlChecked("Profile3"));
    EXPECT_FALSE(rig.mainPage().IsControlChecked("Profile1"));
    EXPECT_EQ(rig.window->tray()->checkedProfile(), 2);
    EXPECT_TRUE(rig.window->tray()->profileEntry(2)->isChecked());
    EXPECT_EQ(rig.core.profiles.currentProfile(), 2);
}

}  // namespace
}  // namespace varkel::testing
