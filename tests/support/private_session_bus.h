// A D-Bus session bus of the test's own: a dbus-daemon with a configuration
// written by the test, listening in a temporary folder, ended with the
// object. Services and clients of a test connect to it by address.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>

class QProcess;

namespace varkel::testing {

class TempFolder;

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& error() const { return error_; }
    const QString& address() const { return address_; }
    // A new connection to the bus under `name` (each name its own).
    QDBusConnection connect(const QString& name) const;

private:
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<QProcess> daemon_;
    QString address_;
    QString error_;
};

}  // namespace varkel::testing
