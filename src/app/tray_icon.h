// The notification-area icon: the normal icon while the keyboard is
// connected, the unplugged one while it is not, a hint, and a menu with
// Config (show the window; only while a keyboard is connected), the five
// profiles (the current one checked; a click makes another one current),
// the game profiles' switch and Exit. A click on the icon opens the window. Qt shows
// it through an XEmbed tray or, where a StatusNotifierWatcher runs on the
// session bus, as a StatusNotifierItem.
// Where the desktop has no notification area nothing is shown and the
// program keeps its window instead.
#pragma once

#include "profiles/profile_set.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QMenu;

namespace varkel {
class Localisation;
}

namespace varkel::app {

inline constexpr char kProgramTitle[] = "Varkel Gaming Keyboard";

// What the tray's hint says about the keyboard.
enum class KeyboardState {
    Absent,        // no keyboard plugged in
    Connected,     // in use, with its firmware version
    CannotOpen,    // plugged in, but it would not open
    NoPermission,  // plugged in, but this user may not open it: the rule is missing
};

// The hint in the current language: the program's title, then the state.
QString TrayHintText(KeyboardState state, const QString& firmwareVersion, const Localisation& texts);

inline constexpr char kNormalIconFile[] = "Icon.ico";
inline constexpr char kUnplugIconFile[] = "IconUnplug.ico";

// An icon file's icon, or a null icon when it is missing or holds no image.
QIcon LoadIconFile(const QString& path);

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // Loads both icons from the program folder (trailing separator).
    explicit TrayIcon(const QString& programFolder, QObject* parent = nullptr);
    ~TrayIcon() override;

    static bool available();

    const QIcon& normalIcon() const { return normal_; }
    const QIcon& unplugIcon() const { return unplug_; }
    // The icon the tray shows now (null before the first state).
    QIcon currentIcon() const;

    void setHint(const QString& hint);
    QString hint() const;
    void setMenuTexts(const QString& config, const QString& exit);
    // The five profile entries' texts, and which one is checked as current.
    void setProfileEntries(const QStringList& texts, int current);
    int checkedProfile() const;
    // The entry of profile `index` (0 to 4), for the tests.
    QAction* profileEntry(int index) const;
    // The check entry that turns the game profiles on and off.
    void setGameProfilesEntry(const QString& text, bool checked);
    bool gameProfilesChecked() const;
    // The keyboard's connection state: icon and the Config entry.
    void setPlugged(bool present);
    bool configEnabled() const;
    // A disabled icon ignores clicks and its menu.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void show();
    // What the tray reports of a click on the icon.
    void onActivated(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void showRequested();
    void exitRequested();
    void gameProfilesToggled(bool on);
    // The user chose profile `index` (0 to 4) in the menu.
    void profileChosen(int index);

private:
    QIcon normal_;
    QIcon unplug_;
    std::unique_ptr<QMenu> menu_;
    QAction* config_ = nullptr;
    QAction* exit_ = nullptr;
    QAction* games_ = nullptr;
    std::array<QAction*, kProfileCount> profiles_{};
    QSystemTrayIcon* tray_ = nullptr;
    bool enabled_ = true;
    QElapsedTimer sinceClick_;  // since the last single click
};

}  // namespace varkel::app
