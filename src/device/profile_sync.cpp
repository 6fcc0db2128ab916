#include "device/profile_sync.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "device/device_link.h"
#include "device/keyboard_leds.h"
#include "device/macro_import.h"
#include "device/protocol.h"
#include "device/report_trace.h"
#include "keys/function_catalogue.h"
#include "macros/macro_table.h"
#include "platform/repeat/key_repeat.h"
#include "profiles/profile_store.h"

namespace varkel::device {

namespace {
template <typename T>
uint8_t* Bytes(T& area) {
    return reinterpret_cast<uint8_t*>(&area);
}
template <typename T>
const uint8_t* Bytes(const T& area) {
    return reinterpret_cast<const uint8_t*>(&area);
}
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

constexpr int kUploadPolls = 10;
constexpr int kUploadPollMs = 5;
constexpr int kSettingsBit = 1;

// One bit per area of the device image.
enum AreaBit { kSettingsArea = 1, kColourArea = 2, kSlotArea0 = 4 };
constexpr int kAllAreas = kSettingsArea | kColourArea | (0xF * kSlotArea0);
int DamagedAreas(const DeviceImage& image) {
    int damaged = 0;
    if (image.settings.checksum.get() != Checksum16(Bytes(image.settings.block), sizeof(SettingsBlock)))
        damaged |= kSettingsArea;
    if (image.colours.checksum.get() != Checksum16(Bytes(image.colours.maps), sizeof(image.colours.maps)))
        damaged |= kColourArea;
    for (int k = 0; k < kProgrammableKeys; ++k)
        if (image.slots[k].checksum.get() != Checksum16(Bytes(image.slots[k].block), sizeof(FunctionBlock)))
            damaged |= kSlotArea0 << k;
    return damaged;
}
}  // namespace

ProfileSync::ProfileSync(DeviceLink& link, KeyboardLeds& leds, ProfileSet& profiles, MacroTable& macros,
                         platform::KeyRepeatControl& keyRepeat, ProfileStore* store, QObject* parent)
    : QObject(parent),
      link_(link),
      leds_(leds),
      profiles_(profiles),
      macros_(macros),
      keyRepeat_(keyRepeat),
      store_(store) {
    TimerSetDeviceTemp.setObjectName(QStringLiteral("TimerSetDeviceTemp"));
    TimerSetDeviceTemp.setInterval(100);
    TimerDeviceDataChange.setObjectName(QStringLiteral("TimerDeviceDataChange"));
    TimerDeviceDataChange.setInterval(200);
    connect(&TimerSetDeviceTemp, &QTimer::timeout, this, [this] {
        TimerSetDeviceTemp.stop();
        PreviewChange(PreviewArea::Settings);
    });
    connect(&TimerDeviceDataChange, &QTimer::timeout, this, &ProfileSync::onDeviceDataChangeTimer);
    connect(&link_, &DeviceLink::deviceDataChanged, this, [this] {
        if (!TimerDeviceDataChange.isActive()) TimerDeviceDataChange.start();
    });
    connect(&link_, &DeviceLink::stateReported, this, &ProfileSync::onStateReported);
}

bool ProfileSync::ReadDeviceImage() { return Succeeded(readImage()); }

CommandResult ProfileSync::readImage() {
    // What the keyboard held as far as the program knows: the reconcile
    // takes from the keyboard what changed since.
    keyboardBefore_ = profiles_.image();
    unconfirmedAreas_ = 0;
    reading_ = true;
    const CommandResult read = ReadKeyboardImage(link_, profiles_.imageForReads());
    reading_ = false;
    return read;
}

CommandResult ReadKeyboardImage(DeviceLink& link, DeviceImage& image) {
    if (const CommandResult r = link.SendCommand(kGetState); !Succeeded(r)) return r;
    if (!link.GetFeatureReport(kFeatureSettingsArea, Bytes(image.settings), kSettingsAreaSize))
        if (const CommandResult r = link.ReadDeviceMemory(kSettingsAddress, kSettingsAreaSize); !Succeeded(r)) return r;
    if (!link.GetFeatureReport(kFeatureColourArea, Bytes(image.colours), kColourAreaSize))
        if (const CommandResult r = link.ReadDeviceMemory(kColourAddress, kColourAreaSize); !Succeeded(r)) return r;
    return link.ReadDeviceMemory(kSlotAddress, kSlotAreaSize);
}

bool ProfileSync::ReconcileDeviceImage() {
    if (writeUnfinished_) {
        // Half of a write may be on the keyboard: the program's profile
        // goes back whole, damaged areas whatever they hold.
        writeUnfinished_ = false;
        unconfirmedAreas_ = DamagedAreas(profiles_.image());
        return false;
    }
    if (!ImageChecksumsValid(profiles_.image())) {
        // The write that follows compares contents with recomputed
        // checksums, which alone would leave a broken checksum on the
        // keyboard; these areas are therefore sent whatever they hold.
        unconfirmedAreas_ = DamagedAreas(profiles_.image());
        return false;
    }
    const ProfileSet::Taken taken = takeKeyboardChanges(keyboardBefore_, AllEditUnits());
    // After a factory reset the keyboard holds none of the profiles: its
    // contents are nobody's, and the caller decides what to write.
    if (taken.profile < 0) return true;
    for (int k = 0; k < kProgrammableKeys; ++k)
        if (taken.macroSlots & (1 << k)) macroImports_.importOrWait(macros_, profiles_, taken.profile, k);
    if (store_) store_->SaveProfiles(taken.profile);
    return !taken.codeRestored;
}

void ProfileSync::holdMacroImports(bool hold) {
    if (hold) {
        macroImports_.hold();
        return;
    }
    macroImports_.release();
    if (macroImports_.held() || !macroImports_.waiting()) return;
    link_.runJob([this] {
        const int changed = macroImports_.importWaiting(macros_, profiles_);
        for (int p = 0; p < kProfileCount; ++p) {
            if (!(changed & (1 << p))) continue;
            profiles_.Seal(p);
            if (store_) store_->SaveProfiles(p);
        }
        if (changed) Q_EMIT pagesRefreshRequested();
    });
}

JobResult ProfileSync::WriteProfileToDevice(bool force) {
    return link_.runJobWithResult([this, force] { return writeNow(force); });
}

ProfileSet::Taken ProfileSync::takeKeyboardChanges(const DeviceImage& before, EditUnits within) {
    const ProfileSet::Taken taken = profiles_.TakeFromKeyboard(before, within, restoreFunctionCode);
    if (taken.replaced && link_.trace())
        link_.trace()->note(QStringLiteral("the keyboard changed %1 of profile %2; its change replaces the unapplied edit")
                                .arg(QString::fromStdString(UnitNames(taken.replaced)))
                                .arg(taken.profile + 1));
    return taken;
}

void ProfileSync::onStateReported(const DeviceImage& before) {
    // The answer to a read's own request: the reconcile that follows the
    // read takes it.
    if (reading_) return;
    if (writing_) {
        // The record is being written: the change is taken once the write
        // is over.
        reportedDuringWrite_ = profiles_.image();
        stateReportedDuringWrite_ = true;
        return;
    }
    takeKeyboardChanges(before, StateReportUnits());
}

bool ProfileSync::takeStateReportedDuringWrite(int target) {
    if (!stateReportedDuringWrite_) return false;
    stateReportedDuringWrite_ = false;
    // What the keyboard changed itself: neither what it held before the
    // write nor what the write sent.
    const EditUnits changed = StateReportUnits() & DifferentUnits(reportedDuringWrite_, imageBeforeWrite_) &
                              DifferentUnits(reportedDuringWrite_, RecordAreas(profiles_.stored(target)));
    if (!changed) return false;
    if (link_.trace())
        link_.trace()->note(QStringLiteral("the keyboard changed %1 during the write; written again")
                                .arg(QString::fromStdString(UnitNames(changed))));
    profiles_.TakeReportedChange(reportedDuringWrite_, changed);
    profiles_.Seal(target);
    if (store_) store_->SaveProfiles(target);
    return true;
}

CommandResult ProfileSync::sendProfile(int target, bool force) {
    imageBeforeWrite_ = profiles_.image();
    stateReportedDuringWrite_ = false;
    writing_ = true;
    CommandResult written = link_.SendCommand(kBeginProfileWrite);
    if (Succeeded(written)) {
        DeviceImage& image = profiles_.imageForReads();
        image.settings.checksum.set(Checksum16(Bytes(image.settings.block), sizeof(SettingsBlock)));
        image.colours.checksum.set(Checksum16(Bytes(image.colours.maps), sizeof(image.colours.maps)));
        const ProfileRecord& r = profiles_.stored(target);
        const int unconfirmed = unconfirmedAreas_;
        // Areas the keyboard has not confirmed: those sent without success
        // and those skipped after a failure.
        int notConfirmed = 0;
        auto send = [&](int bit, bool differs, uint16_t address, int size, const uint8_t* bytes, uint8_t command) {
            if (!Succeeded(written)) {
                notConfirmed |= bit;
                return;
            }
            if (!force && !(unconfirmed & bit) && !differs) return;
            written = link_.WriteDeviceMemory(address, size, bytes, command);
            if (!Succeeded(written)) notConfirmed |= bit;
        };
        send(kSettingsArea, !SameBytes(image.settings, r.settings), kSettingsAddress, kSettingsAreaSize,
             Bytes(r.settings), kWriteMemory);
        send(kColourArea, !SameBytes(image.colours, r.keyColours), kColourAddress, kColourAreaSize,
             Bytes(r.keyColours), kWriteMemory);
        for (int k = 0; k < kProgrammableKeys; ++k)
            send(kSlotArea0 << k, !SameBytes(image.slots[k], r.slotBlocks[k]),
                 static_cast<uint16_t>(kSlotAddress + 256 * k), sizeof(SlotBlock), Bytes(r.slotBlocks[k]),
                 kWriteSlotMemory);
        // Closed even after a failure. The image then holds what should be
        // on the keyboard, and the areas not confirmed are sent again by the
        // next write whatever they hold.
        const CommandResult closed = link_.SendCommand(kEndProfileWrite);
        if (Succeeded(written)) written = closed;
        leds_.RefreshKeyLeds(true);
        profiles_.MarkWritten(target);
        unconfirmedAreas_ = Succeeded(closed) ? notConfirmed : kAllAreas;
    }
    writing_ = false;
    return written;
}

CommandResult ProfileSync::writeNow(bool force) {
    Q_EMIT keySelectionClearRequested();
    TimerSetDeviceTemp.stop();
    TimerDeviceDataChange.stop();
    SetInterfaceEnabled(false);
    // The profile current when the write starts: the one the keyboard is
    // meant to hold, whatever is chosen while the write waits for the
    // keyboard. Another would leave on the keyboard a profile the next read
    // could not tell from the current one.
    const int target = profiles_.currentProfile();
    profiles_.Seal(target);
    ApplyProfileKeyRepeat(target);

    CommandResult written = sendProfile(target, force);
    // A lighting key pressed on the keyboard during the write: its change
    // is the profile's from now on, and goes to the keyboard again in case
    // the write went over it.
    while (Succeeded(written) && takeStateReportedDuringWrite(target)) written = sendProfile(target, false);
    writeUnfinished_ = !Succeeded(written);
    SetInterfaceEnabled(true);
    previewPending_ = false;
    previewDirty_ = 0;
    // A change the keyboard reported during the write is read a full
    // interval after it, not in the middle of it.
    if (TimerDeviceDataChange.isActive()) TimerDeviceDataChange.start();
    return written;
}

void ProfileSync::PreviewChange(PreviewArea area) {
    const int part = static_cast<int>(area);
    if (part < 0 || part > kColourMapCount) return;
    if (!link_.ready()) return;
    previewDirty_ |= 1 << part;
    if (!link_.idle()) {
        TimerSetDeviceTemp.start();  // again 100 ms later
        return;
    }
    link_.runJob([this] { previewNow(); });
}

void ProfileSync::CommitPreview(bool quiet) {
    if (!previewPending_ || !link_.ready()) return;
    link_.runJob([this, quiet] { commitNow(quiet); });
}

void ProfileSync::schedulePreview(PreviewArea area) {
    const int part = static_cast<int>(area);
    if (part < 0 || part > kColourMapCount) return;
    previewDirty_ |= 1 << part;
    // Started, not restarted: a drag that keeps changing the colour still
    // reaches the keyboard every 100 ms.
    if (!TimerSetDeviceTemp.isActive()) TimerSetDeviceTemp.start();
}

void ProfileSync::clearPreviewState() {
    previewPending_ = false;
    previewDirty_ = 0;
}

void ProfileSync::commitNow(bool quiet) {
    // A full write since the commit was asked for has ended the preview.
    if (!previewPending_) return;
    if (!quiet) SetInterfaceEnabled(false);
    if (Succeeded(link_.SendCommand(kCommitPreview)) && !quiet) ReadBackAndReconcile();
    previewDirty_ = 0;
    if (!quiet) SetInterfaceEnabled(true);
}

void ProfileSync::previewNow() {
    // Only the profile the keyboard holds is previewed on it.
    if (profiles_.editedProfile() == profiles_.currentProfile() &&
        profiles_.keyboardProfile() == profiles_.currentProfile()) {
        const ProfileRecord& r = profiles_.edited();
        if (Succeeded(link_.SendCommand(kBeginPreview))) {
            if (previewDirty_ & kSettingsBit) {
                previewDirty_ &= ~kSettingsBit;
                link_.WriteDeviceMemory(kSettingsAddress, kSettingsAreaSize, Bytes(r.settings), kWriteMemory);
            }
            for (int m = 0; m < kColourMapCount && !link_.terminating(); ++m) {
                const int bit = 1 << (1 + m);
                if (!(previewDirty_ & bit)) continue;
                previewDirty_ &= ~bit;
                uploadPreviewMap(m, r);
            }
        }
        link_.SendCommand(kEndPreview);
        leds_.RefreshKeyLeds(true);
    }
    previewPending_ = true;
}

void ProfileSync::uploadPreviewMap(int map, const ProfileRecord& record) {
    if (!link_.SetFeatureReport(static_cast<uint8_t>(kFeaturePreviewMap0 + map), Bytes(record.keyColours.maps[map]),
                                kPreviewMapSize))
        return;
    // The keyboard takes a moment to show the map; it says when it is done.
    // The pauses let events through instead of putting the thread to sleep.
    for (int poll = 0; poll < kUploadPolls; ++poll) {
        if (!link_.pause(kUploadPollMs)) return;
        uint8_t done = 0;
        if (link_.GetFeatureReport(kFeatureUploadState, &done, 1)) {
            if (done) return;
        } else if (link_.terminating() || !link_.isPresent()) {
            return;
        }
    }
}

CommandResult ProfileSync::ReadBackAndReconcile() {
    if (const CommandResult read = readImage(); !Succeeded(read)) return read;
    if (!ReconcileDeviceImage()) return writeNow(false);
    return CommandResult::Acked;
}

JobResult ProfileSync::FactoryResetDevice() {
    return link_.runJobWithResult([this] { return factoryResetNow(); });
}

CommandResult ProfileSync::factoryResetNow() {
    SetInterfaceEnabled(false);
    CommandResult done = link_.SendCommand(kFactoryReset);
    if (Succeeded(done)) {
        profiles_.MarkFactoryReset();
        done = ReadBackAndReconcile();
    }
    SetInterfaceEnabled(true);
    return done;
}

void ProfileSync::onDeviceDataChangeTimer() {
    TimerDeviceDataChange.stop();
    if (!link_.idle()) {
        TimerDeviceDataChange.start();  // try again 200 ms later
        return;
    }
    link_.runJob([this] {
        if (const CommandResult read = ReadBackAndReconcile(); !Succeeded(read) && link_.trace())
            link_.trace()->note(QStringLiteral("re-read after the keyboard's change: %1").arg(CommandResultName(read)));
        Q_EMIT pagesRefreshRequested();
    });
}

void ProfileSync::SetInterfaceEnabled(bool enabled) {
    if (!enabled) {
        if (interfaceLocks_++ == 0) Q_EMIT interfaceEnabledChanged(false);
    } else if (interfaceLocks_ > 0 && --interfaceLocks_ == 0) {
        Q_EMIT interfaceEnabledChanged(true);
    }
}

void ProfileSync::ApplyKeyRepeat(int delay, int speed, bool permanent) {
    delay = std::clamp(delay, 0, platform::kMaxRepeatDelay);
    speed = std::clamp(speed, 0, platform::kMaxRepeatSpeed);
    if (const std::string why = keyRepeat_.unavailableReason(); !why.empty()) {
        if (permanent)
            if (ReportTrace* trace = link_.trace())
                trace->note(QStringLiteral("key repeat: delay %1, speed %2 kept in the profile only: %3")
                                .arg(delay)
                                .arg(speed)
                                .arg(QString::fromStdString(why)));
        return;
    }
    // Always handed over, also where the values look set already: the
    // control compares them with the system's own units, and a permanent
    // value must become what a preview falls back to.
    keyRepeat_.set(delay, speed, permanent);
}

void ProfileSync::ApplyProfileKeyRepeat(int profile) {
    if (profile < 0 || profile >= kProfileCount) return;
    const ProfileSet::KeyRepeatValues applied = profiles_.ApplyRepeatOf(profile);
    ApplyKeyRepeat(applied.delay, applied.speed, true);
}

}  // namespace varkel::device
