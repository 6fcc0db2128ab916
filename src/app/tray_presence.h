// Whether a tray is there to close the window into, followed while the
// program runs. A StatusNotifierItem tray (KDE's, waybar's, GNOME's
// extension) is there while its watcher holds its name on the session bus
// and says that a host shows the items; when the tray ends (waybar quits,
// the panel restarts) the name goes, and comes back with the next tray.
// The toolkit picks the kind of its icon once, at the start: a tray that
// comes back is followed where the start found one of that kind, and an
// XEmbed tray found at the start is taken to stay.
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace varkel::app {

inline constexpr char kStatusNotifierWatcher[] = "org.kde.StatusNotifierWatcher";

class TrayPresence : public QObject {
    Q_OBJECT
public:
    // `availableAtStart`: what the toolkit found at the start (either kind).
    TrayPresence(bool availableAtStart, const QDBusConnection& bus, QObject* parent = nullptr);

    bool available() const { return statusNotifier_ || otherTray_; }

Q_SIGNALS:
    void availableChanged(bool available);

private:
    // Whether the watcher is on the bus and a host shows its items.
    bool statusNotifierTray() const;
    void update(bool statusNotifier);

    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    bool statusNotifier_ = false;
    bool otherTray_ = false;
};

}  // namespace varkel::app
