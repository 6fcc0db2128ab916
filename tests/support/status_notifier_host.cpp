/*
 * Plays the tray's side of the StatusNotifierItem protocol over D-Bus. The watcher records the bus
 * name of each item that registers, and those names are what the free functions take as `service`
 * to read a tooltip, activate an item or list its menu. Each of them makes blocking calls and
 * keeps no state between calls. Replies with nested types arrive as a QDBusArgument, which is read
 * strictly front to back, so the order of the reads has to follow the wire signature.
 */
#include "support/status_notifier_host.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace varkel::testing {
namespace {

constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
// Every call to an item goes to this path, even if the item registered with another one: the
// watcher keeps only the bus name.
constexpr char kItemPath[] = "/StatusNotifierItem";

// One dbusmenu layout node, (ia{sv}av), with its children after it.
void ReadMenuNode(const QDBusArgument& node, std::vector<ItemMenuEntry>& entries, bool root) {
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (!root) {
        ItemMenuEntry entry;
        // Labels carry the mnemonic's underscore, as the tray reads them.
        entry.label = properties.value(QStringLiteral("label")).toString().remove(QLatin1Char('_'));
        entry.checkable = !properties.value(QStringLiteral("toggle-type")).toString().isEmpty();
        // A missing state reads as 0, and any value other than 1 also counts as unchecked.
        entry.checked = properties.value(QStringLiteral("toggle-state")).toInt() == 1;
        // The menu may leave out properties that have their default value, so a missing "enabled"
        // or "visible" has to mean true.
        entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
        if (properties.value(QStringLiteral("visible"), true).toBool()) entries.push_back(entry);
    }
    node.beginArray();
    while (!node.atEnd()) {
        // Each child is wrapped in a variant, which must be unwrapped before its structure can be
        // read.
        QDBusVariant child;
        node >> child;
        ReadMenuNode(child.variant().value<QDBusArgument>(), entries, false);
    }
    node.endArray();
    node.endStructure();
}

}  // namespace

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // An item names either its bus name or only its object path; then the
    // caller's bus name is the item's.
    const QString name = service.startsWith(QLatin1Char('/')) ? message().service() : service;
    // Repeats are kept: an item that registers twice is listed twice.
    items_.append(name);
    Q_EMIT StatusNotifierItemRegistered(name);
}

QString StatusNotifierWatcher::offerOn(QDBusConnection bus) {
    // The object goes up before the name is claimed, so a client that sees the name appear already
    // finds the watcher there.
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
    // An error reply, such as for an unknown service, gives nullopt, while an item whose tooltip
    // is blank gives empty strings.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // (s a(iiay) s s): icon name, icon pixmaps, title, text.
    const QDBusArgument value = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    ItemToolTip tip;
    QString iconName;
    value.beginStructure();
    value >> iconName;
    value.beginArray();
    // The pixmaps are read only to move past them, as the title and text come after.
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
    // The two integers are the screen position passed with the click.
    activate << 0 << 0;
    // True means that the item replied without an error, not that a window has appeared.
    return bus.call(activate).type() == QDBusMessage::ReplyMessage;
}

}  // namespace varkel::testing

namespace varkel::testing {

std::optional<std::vector<ItemMenuEntry>> ReadItemMenu(const QDBusConnection& bus, const QString& service) {
    QDBusMessage get = QDBusMessage::createMethodCall(service, QString::fromLatin1(kItemPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kItemInterface) << QStringLiteral("Menu");
    const QDBusMessage path = bus.call(get);
    if (path.type() != QDBusMessage::ReplyMessage || path.arguments().isEmpty()) return std::nullopt;
    const QDBusObjectPath menu = path.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>();
    // A D-Bus object path cannot be empty on the wire, so "/" is taken as no menu too.
    if (menu.path().isEmpty() || menu.path() == QLatin1String("/")) return std::nullopt;

    // The whole tree, every property: (u (ia{sv}av)).
    QDBusMessage layout = QDBusMessage::createMethodCall(service, menu.path(), QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    // Start at the root, id 0, with no depth limit (-1) and no filter on property names.
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(layout);
    // The layout's revision number comes first and the root node second, hence at least two
    // arguments.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return std::nullopt;
    std::vector<ItemMenuEntry> entries;
    ReadMenuNode(reply.arguments().at(1).value<QDBusArgument>(), entries, true);
    return entries;
}

}  // namespace varkel::testing
