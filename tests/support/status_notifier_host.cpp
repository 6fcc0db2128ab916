/*
 * Plays the tray's side of the StatusNotifierItem protocol over D-Bus. The watcher records a bus
 * name for each item that registers with it, and the two free functions take such a name to read
 * the item's tooltip or activate it. The watcher has to be offered on the bus before items can
 * register, and both functions block until the item replies or the call fails.
 */
#include "support/status_notifier_host.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

namespace varkel::testing {
namespace {

constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";

}  // namespace

// A call from :1.7 that passes "/StatusNotifierItem" is recorded as ":1.7". A name that registers
// twice is listed twice.
void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // An item names either its bus name or only its object path; then the
    // caller's bus name is the item's.
    const QString name = service.startsWith(QLatin1Char('/')) ? message().service() : service;
    items_.append(name);
    Q_EMIT StatusNotifierItemRegistered(name);
}

// The object is exported before the name is claimed, so a client that sees the name appear finds
// the object already there.
QString StatusNotifierWatcher::offerOn(QDBusConnection bus) {
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QString::fromLatin1(kWatcherService)))
        return QStringLiteral("cannot offer the watcher: ") + bus.lastError().message();
    return {};
}

std::optional<ItemToolTip> ReadItemToolTip(const QDBusConnection& bus, const QString& service) {
    QDBusMessage get = QDBusMessage::createMethodCall(service, QString::fromLatin1(kItemPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kItemInterface) << QStringLiteral("ToolTip");
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // (s a(iiay) s s): icon name, icon pixmaps, title, text.
    const QDBusArgument value = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    ItemToolTip tip;
    QString iconName;
    value.beginStructure();
    value >> iconName;
    value.beginArray();
    // The pixmaps are read only to get past them: a QDBusArgument is read in order, and the title
    // and text come after.
    while (!value.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        value.beginStructure();
        value >> width >> height >> pixels;
        value.endStructure();
    }
    value.endArray();
    value >> tip.title >> tip.text;
    value.endStructure();
    return tip;
}

bool ActivateItem(const QDBusConnection& bus, const QString& service) {
    QDBusMessage activate = QDBusMessage::createMethodCall(service, QString::fromLatin1(kItemPath),
                                                           QString::fromLatin1(kItemInterface),
                                                           QStringLiteral("Activate"));
    // Activate takes a screen position as two ints.
    activate << 0 << 0;
    return bus.call(activate).type() == QDBusMessage::ReplyMessage;
}

}  // namespace varkel::testing
