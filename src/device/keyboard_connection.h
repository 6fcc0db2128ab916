// Finds the keyboard among the HID devices, connects it (reads its
// description and memory, reconciles the stored profile, applies the key
// repeat) and lets it go when it is unplugged. Only one keyboard is used at a
// time.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "platform/hid/device_list.h"
#include "profiles/profile_set.h"

namespace varkel::device {

class DeviceLink;
class KeyboardLeds;
class ProfileSync;

struct ConnectionOptions {
    int vid = -1;  // from the settings; -1 matches nothing
    int pid = -1;
    int settleMs = 100;  // pause after check-out before the first report (a timer, not a sleep)
};

class KeyboardConnection : public QObject {
    Q_OBJECT
public:
    KeyboardConnection(hid::DeviceList& devices, DeviceLink& link, KeyboardLeds& leds, ProfileSync& sync,
                       ProfileSet& profiles, const ConnectionOptions& options, QObject* parent = nullptr);
    ~KeyboardConnection() override;

    // The device-change handler: a removal, then an arrival (read, reconcile
    // and write back), as one job of the link. Does nothing until the link is
    // ready, or once it terminates.
    void HandleDeviceChange();

    bool present() const;
    bool matrixValid() const { return matrixValid_; }
    // "1.10" for release 0x110; empty while no keyboard is present.
    QString firmwareVersion() const;
    const hid::DeviceInfo* keyboardInfo() const;
    // A keyboard is plugged in but could not be opened; `noPermission` when
    // this user may not open its node (the udev rule is missing).
    bool cannotOpen() const { return cannotOpen_; }
    bool noPermission() const { return noPermission_; }

Q_SIGNALS:
    // The tray and window state: present or not, with the firmware version.
    void connectionChanged(bool present, const QString& firmwareVersion);
    // The keyboard went away: the main window closes (hides to the tray).
    void closeWindowRequested();
    // A keyboard was opened and is about to be read: a window that opens
    // for it may show now, with the files' values, and take the keyboard's
    // own from keyboardConnected.
    void keyboardFound();
    // A keyboard was connected: the window reloads its profiles and pages,
    // and shows itself when it is the first time.
    void keyboardConnected();
    // A plugged keyboard could not be opened, or that is over (it opened, or
    // it was unplugged).
    void cannotOpenChanged(bool cannotOpen, bool noPermission);

private:
    void handleRemoval();
    void handleArrival();
    // Notes in the trace why a keyboard that is plugged in could not be
    // opened, and tells whether one is plugged that would not open.
    void traceOpenFailures();
    void setCannotOpen(bool cannotOpen, bool noPermission);

    hid::DeviceList& devices_;
    DeviceLink& link_;
    KeyboardLeds& leds_;
    ProfileSync& sync_;
    ProfileSet& profiles_;
    ConnectionOptions options_;
    std::unique_ptr<hid::HidDevice> keyboard_;
    bool matrixValid_ = false;
    bool cannotOpen_ = false;
    bool noPermission_ = false;
};

}  // namespace varkel::device
