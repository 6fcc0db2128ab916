// A private session bus of the test (dbus-daemon, open to the session's
// user and the test) with a StatusNotifierWatcher of the test on it: the
// part of a StatusNotifierItem tray that items register with. It counts as a
// tray with a host, so a Qt program on the bus shows its tray icon as an
// item; the test then reads and calls the item as a tray would.
#pragma once

#include "support/sway_session.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

namespace varkel::testing {

class StatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QStringList registeredItems() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // The bus name of each registration, in order.
    const QStringList& registrations() const { return items_; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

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

    // What a tray reads of an item: its tooltip's title and text.
    struct ToolTip {
        QString title;
        QString text;
    };
    std::optional<ToolTip> itemToolTip(const QString& service) const;
    // Calls the item's Activate, as a tray does on a click.
    bool activateItem(const QString& service) const;

private:
    std::string address_;
    std::string error_;
    QString name_;
    bool connected_ = false;
    SessionProgram daemon_;
    StatusNotifierWatcher watcher_;
};

}  // namespace varkel::testing
