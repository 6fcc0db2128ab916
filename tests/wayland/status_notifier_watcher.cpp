/*
 * Starts a dbus-daemon in the sway session, connects the test to it and offers the watcher on that
 * connection. The constructor does all of this in order and leaves early with `error_` filled when
 * a step gives out, so `running()` stays false. The later methods find the connection again
 * through `name_`.
 */
#include "status_notifier_watcher.h"

#include <QDBusError>

#include <filesystem>

#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace varkel::testing {

PrivateSessionBus::PrivateSessionBus(const SwaySession& session) {
    if (!session.running()) {
        error_ = "no session";
        return;
    }
    // The session's configuration, but open to the test (root, maybe) too.
    const std::string socket = session.runtimeFolder() + "/bus";
    const std::string config = session.homeFolder() + "/bus.conf";
    WriteText(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:path=" + socket + "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow user=\"*\"/>\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              "</busconfig>\n");
    // Handed over before the start, since the daemon reads this file as the session's user.
    session.handOver(config);
    daemon_ = session.start({"dbus-daemon", "--nofork", "--config-file=" + config}, {},
                            session.homeFolder() + "/bus.log");
    address_ = "unix:path=" + socket;
    CoreApp();
    // The daemon takes connections once its socket exists.
    if (!WaitFor([&] { return std::filesystem::exists(socket); }, 10000)) {
        error_ = "dbus-daemon did not start: " + ReadText(session.homeFolder() + "/bus.log");
        return;
    }
    // Set before the first attempt, so the destructor drops the connection on the failing paths
    // below too.
    name_ = QStringLiteral("varkel-test-bus");
    // The socket is there once the daemon has bound it, a moment before it
    // listens: a connection refused in between is tried again.
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address_), name_);
    // QtDBus returns the existing connection for a name already in use, even a failed one: without
    // the disconnect each retry would get the same refused connection back.
    WaitFor([&] {
        if (bus.isConnected()) return true;
        QDBusConnection::disconnectFromBus(name_);
        bus = QDBusConnection::connectToBus(QString::fromStdString(address_), name_);
        return bus.isConnected();
    }, 10000);
    if (!bus.isConnected()) {
        error_ = "cannot connect to the bus: " + bus.lastError().message().toStdString();
        return;
    }
    if (const QString why = watcher_.offerOn(bus); !why.isEmpty()) {
        error_ = why.toStdString();
        return;
    }
    // Last, so `running()` also means that the watcher is on the bus.
    connected_ = true;
}

PrivateSessionBus::~PrivateSessionBus() {
    if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
}

// Only the watcher's object and name go; the daemon and the test's connection stay, so the program
// keeps its bus and sees just the tray leave.
void PrivateSessionBus::endTray() {
    QDBusConnection bus = connection();
    bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

QDBusConnection PrivateSessionBus::connection() const { return QDBusConnection(name_); }

}  // namespace varkel::testing
