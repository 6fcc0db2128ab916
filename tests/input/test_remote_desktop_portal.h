// A RemoteDesktop portal of the tests, on a private session bus: it answers
// as xdg-desktop-portal does (a Request object per call whose Response
// signal carries the result), records the calls and keysyms it receives,
// and plays the user: a Start without a valid restore token is a question,
// answered with `answer`.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace varkel::testing {

class TestRemoteDesktopPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
public:
    explicit TestRemoteDesktopPortal(QDBusConnection bus);
    bool registered() const { return registered_; }

    struct Key {
        int keysym;
        uint state;
        friend bool operator==(const Key&, const Key&) = default;
    };
    QStringList calls;
    QVariantMap selectOptions;  // of the last SelectDevices
    std::vector<Key> keys;
    int questions = 0;
    uint answer = 0;  // 0 granted, 1 refused

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options);
    QDBusObjectPath SelectDevices(const QDBusObjectPath& session, const QVariantMap& options);
    QDBusObjectPath Start(const QDBusObjectPath& session, const QString& parentWindow, const QVariantMap& options);
    void NotifyKeyboardKeysym(const QDBusObjectPath& session, const QVariantMap& options, int keysym, uint state);

private:
    // The request path of the call being answered, and its Response sent
    // once the call has returned.
    QDBusObjectPath respond(const QVariantMap& options, uint response, const QVariantMap& results);

    QDBusConnection bus_;
    bool registered_ = false;
    int sessions_ = 0;
    int tokens_ = 0;
    QString validToken_;
};

}  // namespace varkel::testing
