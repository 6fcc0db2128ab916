/*
 * Shows the keyboard's state in the notification area and turns the user's clicks there into
 * signals. The constructor loads both icons and builds the menu with empty texts; the owner fills
 * in texts, checks, icon and hint through the setters before calling show(). Menu entries and
 * clicks on the icon end in signals alone, so nothing here acts on the keyboard. Two switches
 * limit the input: setPlugged() governs the Config entry, and setEnabled() governs the whole menu
 * together with clicks on the icon.
 */
#include "app/tray_icon.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>

#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "skin/row_text.h"

namespace varkel::app {

// Only Connected uses `firmwareVersion`: version 1.05 gives the title, a line break, the connected
// text, a space and "1.05".
QString TrayHintText(KeyboardState state, const QString& firmwareVersion, const Localisation& texts) {
    const auto text = [&texts](int row) { return RowText(texts, row); };
    QString hint = QString::fromLatin1(kProgramTitle) + QLatin1Char('\n');
    switch (state) {
    case KeyboardState::Absent: return hint + text(text::kTrayNoKeyboard);
    case KeyboardState::Connected: return hint + text(text::kTrayConnected) + QLatin1Char(' ') + firmwareVersion;
    case KeyboardState::CannotOpen: return hint + text(text::kTrayCannotOpen);
    case KeyboardState::NoPermission:
        return hint + text(text::kTrayCannotOpen) + QLatin1Char('\n') + text(text::kTrayInstallRule);
    }
    return hint;
}

QIcon LoadIconFile(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    QIcon icon(path);
    // A QIcon made from an unreadable image file need not be null, so the sizes it offers decide.
    // Callers can then rely on isNull() alone.
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

TrayIcon::TrayIcon(const QString& programFolder, QObject* parent)
    : QObject(parent),
      normal_(LoadIconFile(programFolder + QLatin1String(kNormalIconFile))),
      unplug_(LoadIconFile(programFolder + QLatin1String(kUnplugIconFile))),
      menu_(std::make_unique<QMenu>()),
      tray_(new QSystemTrayIcon(this)) {
    config_ = menu_->addAction(QString());
    menu_->addSeparator();
    // One click away: a profile from the menu is made current as Apply does.
    auto* profileGroup = new QActionGroup(menu_.get());
    for (int p = 0; p < kProfileCount; ++p) {
        QAction* entry = menu_->addAction(QString());
        entry->setObjectName(QStringLiteral("Profile%1").arg(p + 1));
        entry->setCheckable(true);
        // The group is exclusive: checking one entry unchecks the one before it.
        profileGroup->addAction(entry);
        // triggered comes from the user's choice and not from setChecked(), so setProfileEntries()
        // can move the check without sending profileChosen. `p` is captured by value, since the
        // loop variable is gone by then.
        connect(entry, &QAction::triggered, this, [this, p] { Q_EMIT profileChosen(p); });
        profiles_[static_cast<std::size_t>(p)] = entry;
    }
    menu_->addSeparator();
    games_ = menu_->addAction(QString());
    games_->setObjectName(QStringLiteral("GameProfiles"));
    games_->setCheckable(true);
    exit_ = menu_->addAction(QString());
    menu_->setDefaultAction(config_);
    config_->setEnabled(false);
    connect(config_, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(exit_, &QAction::triggered, this, &TrayIcon::exitRequested);
    connect(games_, &QAction::triggered, this, &TrayIcon::gameProfilesToggled);
    connect(tray_, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    // The tray icon does not take ownership of the menu; `menu_` keeps it.
    tray_->setContextMenu(menu_.get());
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
    // One click opens the window: a StatusNotifierItem tray reports nothing
    // else. An XEmbed tray reports a double click as a click followed by the
    // double click, and the window has opened on the click already.
    if (reason == QSystemTrayIcon::Trigger) {
        // Example with a 400 ms interval: a double click 150 ms after the click is dropped,
        // because that click was already handled. One that no click preceded, or that comes later
        // than the interval, opens the window itself.
        sinceClick_.start();
    } else if (reason != QSystemTrayIcon::DoubleClick ||
               (sinceClick_.isValid() && sinceClick_.elapsed() <= QApplication::doubleClickInterval())) {
        return;
    }
    // Disabled while the keyboard is written: clicks are ignored then.
    if (enabled_) Q_EMIT showRequested();
}

TrayIcon::~TrayIcon() {
    // `menu_` is destroyed with the members, but `tray_` is a child that the QObject base deletes
    // afterwards, so it must let go of the menu first.
    tray_->setContextMenu(nullptr);
}

bool TrayIcon::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

QIcon TrayIcon::currentIcon() const { return tray_->icon(); }

void TrayIcon::setHint(const QString& hint) { tray_->setToolTip(hint); }

QString TrayIcon::hint() const { return tray_->toolTip(); }

void TrayIcon::setMenuTexts(const QString& config, const QString& exit) {
    config_->setText(config);
    exit_->setText(exit);
}

void TrayIcon::setGameProfilesEntry(const QString& text, bool checked) {
    games_->setText(text);
    games_->setChecked(checked);
}

void TrayIcon::setProfileEntries(const QStringList& texts, int current) {
    for (int p = 0; p < kProfileCount; ++p) {
        QAction* entry = profiles_[static_cast<std::size_t>(p)];
        // value() gives an empty text where the list is shorter than the five profiles.
        entry->setText(texts.value(p));
        entry->setChecked(p == current);
    }
}

int TrayIcon::checkedProfile() const {
    for (int p = 0; p < kProfileCount; ++p)
        if (profiles_[static_cast<std::size_t>(p)]->isChecked()) return p;
    return -1;
}

QAction* TrayIcon::profileEntry(int index) const {
    return index >= 0 && index < kProfileCount ? profiles_[static_cast<std::size_t>(index)] : nullptr;
}

bool TrayIcon::gameProfilesChecked() const { return games_->isChecked(); }

void TrayIcon::setPlugged(bool present) {
    // Set ahead of the icon check, so that Config follows the keyboard even when no icon file was
    // loaded.
    config_->setEnabled(present);
    // Without the normal icon the tray keeps what it shows.
    if (normal_.isNull()) return;
    tray_->setIcon(!present && !unplug_.isNull() ? unplug_ : normal_);
}

bool TrayIcon::configEnabled() const { return config_->isEnabled(); }

void TrayIcon::setEnabled(bool enabled) {
    // Kept apart from the menu's own state because clicks on the icon do not pass through the
    // menu.
    enabled_ = enabled;
    menu_->setEnabled(enabled);
}

void TrayIcon::show() {
    if (available()) tray_->show();
}

}  // namespace varkel::app
