// A private session bus of the test (dbus-daemon, open to the session's
// user and the test) with a StatusNotifierWatcher of the test on it: the
// part of a StatusNotifierItem tray that items register with. It counts as a
// tray with a host, so a Qt program on the bus shows its tray icon as an
// item; the test then reads and calls the item as a tray would.
#pragma once

#include "support/status_notifier_host.h"
#include "support/sway_session.h"

#include <QDBusConnection>
#include <QString>

#include <optional>
#include <string>

namespace varkel::testing {

// The bus, run as the session's user, and the watcher on it.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const SwaySession& session);
    ~PrivateSessionBus();

    bool running() const { return connected_; }
    const std::string& error() const { return error_; }
    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return address_; }
    QDBusConnection connection() const;
    StatusNotifierWatcher& watcher() { return watcher_; }
    // The tray ends, as when waybar quits: the watcher leaves the bus.
    void endTray();

    std::optional<ItemToolTip> itemToolTip(const QString& service) const { return ReadItemToolTip(connection(), service); }
    bool activateItem(const QString& service) const { return ActivateItem(connection(), service); }

private:
    std::string address_;
    std::string error_;
    QString name_;
    bool connected_ = false;
    SessionProgram daemon_;
    StatusNotifierWatcher watcher_;
};

}  // namespace varkel::testing
