/*
 * Plays the portal's side of a keyboard session. CreateSession, SelectDevices and Start each note
 * their name in `calls` and answer through respond(), which returns a request path at once and
 * sends the result as a signal later. SelectDevices leaves its options for Start, which looks
 * there for the restore token.
 */
#include "test_remote_desktop_portal.h"

#include <QDBusMessage>
#include <QTimer>

namespace varkel::testing {

TestRemoteDesktopPortal::TestRemoteDesktopPortal(QDBusConnection bus) : bus_(std::move(bus)) {
    // The object is exported before the service name is claimed, so a client that sees the name
    // also finds the object behind it.
    registered_ = bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                      QDBusConnection::ExportAllSlots) &&
                  bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

QDBusObjectPath TestRemoteDesktopPortal::respond(const QVariantMap& options, uint response, const QVariantMap& results) {
    // The caller's unique name becomes a path element: ":1.42" turns into "1_42". message() is
    // only valid during a D-Bus call, so respond() must run inside a slot.
    QString sender = message().service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
                         options.value(QStringLiteral("handle_token")).toString();
    // The lambda copies its values because the referenced arguments are gone when the timer fires.
    QTimer::singleShot(0, this, [this, path, response, results] {
        QDBusMessage signal =
            QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        bus_.send(signal);
    });
    return QDBusObjectPath(path);
}

QDBusObjectPath TestRemoteDesktopPortal::CreateSession(const QVariantMap& options) {
    calls << QStringLiteral("CreateSession");
    const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/test/%1").arg(++sessions_);
    return respond(options, 0, {{QStringLiteral("session_handle"), session}});
}

QDBusObjectPath TestRemoteDesktopPortal::SelectDevices(const QDBusObjectPath&, const QVariantMap& options) {
    calls << QStringLiteral("SelectDevices");
    selectOptions = options;
    return respond(options, 0, {});
}

QDBusObjectPath TestRemoteDesktopPortal::Start(const QDBusObjectPath&, const QString&, const QVariantMap& options) {
    calls << QStringLiteral("Start");
    const QString presented = selectOptions.value(QStringLiteral("restore_token")).toString();
    // Without the empty check, a first Start with no token would match the still empty validToken_
    // and skip the question.
    if (presented.isEmpty() || presented != validToken_) {
        ++questions;
        if (answer != 0) return respond(options, answer, {});
    }
    // Each start hands out a new token; the old one is used up.
    validToken_ = QStringLiteral("token-%1").arg(++tokens_);
    return respond(options, 0, {{QStringLiteral("devices"), QVariant::fromValue(1u)},
                                {QStringLiteral("restore_token"), validToken_}});
}

void TestRemoteDesktopPortal::NotifyKeyboardKeysym(const QDBusObjectPath&, const QVariantMap&, int keysym, uint state) {
    keys.push_back({keysym, state});
}

}  // namespace varkel::testing
