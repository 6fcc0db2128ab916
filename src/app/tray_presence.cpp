/*
 * Keeps one answer, whether a tray is available, and signals when it changes. The constructor
 * settles the kind of tray; for a StatusNotifierItem tray the bus watcher then drives update() as
 * the name comes and goes. For any other start no signal is connected and the answer stays fixed.
 */
#include "app/tray_presence.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace varkel::app {

namespace {

// A tray that does not answer at once is taken as none: the window must not
// wait on it.
constexpr int kWatcherAnswerMs = 1000;

}  // namespace

TrayPresence::TrayPresence(bool availableAtStart, const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      bus_(bus),
      watcher_(QString::fromLatin1(kStatusNotifierWatcher), bus,
               QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    // The bus is asked only if the toolkit found a tray.
    statusNotifier_ = availableAtStart && statusNotifierTray();
    otherTray_ = availableAtStart && !statusNotifier_;
    // Only an icon that is a StatusNotifierItem can go with its tray.
    if (!statusNotifier_) return;
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { update(statusNotifierTray()); });
    // The name is gone, so no question is sent that could only wait for its time limit.
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { update(false); });
}

bool TrayPresence::statusNotifierTray() const {
    if (!bus_.isConnected() || !bus_.interface() ||
        !bus_.interface()->isServiceRegistered(QString::fromLatin1(kStatusNotifierWatcher)))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kStatusNotifierWatcher),
                                                      QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kStatusNotifierWatcher) << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, kWatcherAnswerMs);
    // An error or a timeout comes back as a message of another type and counts as no tray.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Properties.Get wraps its result in a variant, hence the two steps of unwrapping.
    return reply.arguments().front().value<QDBusVariant>().variant().toBool();
}

void TrayPresence::update(bool statusNotifier) {
    // The old answer is taken before the change, so a repeated registration emits nothing.
    const bool before = available();
    statusNotifier_ = statusNotifier;
    if (available() != before) Q_EMIT availableChanged(available());
}

}  // namespace varkel::app
