#include "device/keyboard_connection.h"

#include "device/device_link.h"
#include "device/keyboard_leds.h"
#include "device/keyboard_match.h"
#include "device/profile_sync.h"
#include "device/report_trace.h"
#include "platform/hid/open_failure.h"

#include <cerrno>

namespace varkel::device {

KeyboardConnection::KeyboardConnection(hid::DeviceList& devices, DeviceLink& link, KeyboardLeds& leds,
                                       ProfileSync& sync, ProfileSet& profiles, const ConnectionOptions& options,
                                       QObject* parent)
    : QObject(parent),
      devices_(devices),
      link_(link),
      leds_(leds),
      sync_(sync),
      profiles_(profiles),
      options_(options) {
    connect(&devices_, &hid::DeviceList::devicesChanged, this, &KeyboardConnection::HandleDeviceChange);
    // A removal the list has not reported yet is still handled, from the
    // event queue and not inside the device's own signal.
    connect(&link_, &DeviceLink::deviceRemoved, this, &KeyboardConnection::HandleDeviceChange,
            Qt::QueuedConnection);
}

KeyboardConnection::~KeyboardConnection() {
    link_.attach(nullptr);
    if (keyboard_) devices_.checkIn(keyboard_);
}

bool KeyboardConnection::present() const { return keyboard_ && link_.isPresent(); }

QString KeyboardConnection::firmwareVersion() const {
    return present() ? FirmwareVersionText(keyboard_->info().release) : QString();
}

const hid::DeviceInfo* KeyboardConnection::keyboardInfo() const { return keyboard_ ? &keyboard_->info() : nullptr; }

void KeyboardConnection::HandleDeviceChange() {
    if (!link_.ready() || link_.terminating()) return;
    // A job of its own: while another one runs, a removal already ends that
    // job's wait (the device reports itself gone), and the device is checked
    // in, and a new one looked for, once that job has ended.
    link_.runJob([this] {
        handleRemoval();
        handleArrival();
    });
}

void KeyboardConnection::handleRemoval() {
    if (!keyboard_) return;
    if (devices_.isPlugged(keyboard_->info().path) && keyboard_->isPresent()) return;
    if (link_.trace()) link_.trace()->note(QStringLiteral("keyboard removed"));
    link_.attach(nullptr);
    devices_.checkIn(keyboard_);
    matrixValid_ = false;
    leds_.ClearKeyboardDescription();
    Q_EMIT connectionChanged(false, QString());
    Q_EMIT closeWindowRequested();
}

void KeyboardConnection::traceOpenFailures() {
    bool found = false;
    bool noPermission = false;
    for (const hid::DeviceInfo& d : devices_.devices()) {
        const MatchResult match = MatchKeyboard(d, options_.vid, options_.pid);
        // A device with the keyboard's ids and interface whose reports are
        // not the keyboard's (a damaged descriptor) says so; other devices
        // and the keyboard's other interfaces are left out.
        if ((match == MatchResult::WrongReportLength || match == MatchResult::NoReport9) && link_.trace())
            link_.trace()->note(QStringLiteral("device %1 is not the keyboard: %2").arg(d.path, DescribeMatch(match)));
        if (match != MatchResult::Keyboard || devices_.isCheckedOut(d.path)) continue;
        const QString why = devices_.openFailure(d.path);
        found = true;
        noPermission = noPermission || why == hid::DescribeOpenError(EACCES);
        if (!why.isEmpty() && link_.trace())
            link_.trace()->note(QStringLiteral("keyboard %1 cannot be opened: %2").arg(d.path, why));
    }
    setCannotOpen(found, noPermission);
}

void KeyboardConnection::setCannotOpen(bool cannotOpen, bool noPermission) {
    if (cannotOpen == cannotOpen_ && noPermission == noPermission_) return;
    cannotOpen_ = cannotOpen;
    noPermission_ = noPermission;
    Q_EMIT cannotOpenChanged(cannotOpen, noPermission);
}

void KeyboardConnection::handleArrival() {
    if (keyboard_) return;
    const int vid = options_.vid;
    const int pid = options_.pid;
    keyboard_ = devices_.checkOutFirst([vid, pid](const hid::DeviceInfo& d) { return IsKeyboard(d, vid, pid); });
    if (!keyboard_) {
        traceOpenFailures();
        return;
    }
    setCannotOpen(false, false);
    link_.attach(keyboard_.get());
    if (!link_.isPresent()) return;  // the next device change checks it in
    if (link_.trace())
        link_.trace()->note(QStringLiteral("keyboard connected: %1, release %2")
                                .arg(keyboard_->info().path, FirmwareVersionText(keyboard_->info().release)));

    sync_.clearPreviewState();
    // A keyboard plugged in again in this run still holds the profile it
    // was given, which stays current; the first one is taken to hold the
    // user's choice.
    profiles_.KeyboardConnected();
    Q_EMIT keyboardFound();
    if (!present()) return;  // the next device change checks it in
    // The keyboard wants a moment after it was opened; events go on meanwhile.
    if (options_.settleMs > 0 && !link_.pause(options_.settleMs)) return;
    leds_.ClearKeyboardDescription();
    matrixValid_ = leds_.ReadKeyboardDescription();
    // Written back when the keyboard's copy is not to be taken as it is, or
    // when the keyboard holds another profile than the current one.
    const bool read = sync_.ReadDeviceImage();
    if (read && (!sync_.ReconcileDeviceImage() || profiles_.keyboardProfile() != profiles_.currentProfile())) {
        const JobResult written = sync_.WriteProfileToDevice(false);
        if (!written.done() && link_.trace())
            link_.trace()->note(QStringLiteral("profile %1 not written back on connection: %2")
                                    .arg(profiles_.currentProfile() + 1)
                                    .arg(CommandResultName(written.failure)));
    }
    sync_.ApplyProfileKeyRepeat(profiles_.currentProfile());
    // The keyboard may have gone during all this; then the removal that
    // follows reports it, and nothing is announced here.
    if (!present()) return;
    Q_EMIT connectionChanged(true, firmwareVersion());
    Q_EMIT keyboardConnected();
}

}  // namespace varkel::device
