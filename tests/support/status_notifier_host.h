// The part of a StatusNotifierItem tray that the tests play, on a bus of
// the test's own: a watcher that items register with (it says that a host
// is there, so a Qt program on the bus shows its tray icon as an item), and
// what a tray reads of an item and calls on it.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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

    // Offers this watcher on `bus` under its well-known name; the error
    // when that fails, else empty.
    QString offerOn(QDBusConnection bus);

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

// What a tray reads of an item: its tooltip's title and text.
struct ItemToolTip {
    QString title;
    QString text;
};
std::optional<ItemToolTip> ReadItemToolTip(const QDBusConnection& bus, const QString& service);
// Calls the item's Activate, as a tray does on a click.
bool ActivateItem(const QDBusConnection& bus, const QString& service);

// An entry of the item's menu as a tray draws it (the item's Menu object,
// read through com.canonical.dbusmenu): separators have no label.
struct ItemMenuEntry {
    QString label;
    bool checkable = false;  // a check mark or a radio button
    bool checked = false;
    bool enabled = true;
};
// The entries of the item's menu, its submenus' after their parent, in
// order; nullopt when the item has no menu or it cannot be read.
std::optional<std::vector<ItemMenuEntry>> ReadItemMenu(const QDBusConnection& bus, const QString& service);

}  // namespace varkel::testing
