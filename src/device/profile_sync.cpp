#include "device/profile_sync.h"

#include <QThread>

#include <algorithm>
#include <cstring>

#include "device/device_link.h"
#include "device/keyboard_leds.h"
#include "device/macro_import.h"
#include "device/protocol.h"
#include "keys/function_catalogue.h"
#include "macros/macro_table.h"
#include "platform/repeat/key_repeat.h"
#include "profiles/profile_files.h"
#include "profiles/settings_file.h"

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

// Bits of the areas whose stored checksum does not match their bytes.
enum AreaBit { kSettingsArea = 1, kColourArea = 2, kSlotArea0 = 4 };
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
                         platform::KeyRepeatControl& keyRepeat, std::filesystem::path programFolder,
                         QObject* parent)
    : QObject(parent),
      link_(link),
      leds_(leds),
      profiles_(profiles),
      macros_(macros),
      keyRepeat_(keyRepeat),
      programFolder_(std::move(programFolder)) {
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
}

bool ProfileSync::ReadDeviceImage() {
    // Unwritten edits of the current profile are dropped here; the image
    // starts from the stored profile.
    LoadProfiles(profiles_, programFolder_, profiles_.currentProfile);
    damagedAreas_ = 0;
    return ReadKeyboardImage(link_, profiles_.image);
}

bool ReadKeyboardImage(DeviceLink& link, DeviceImage& image) {
    if (!link.SendCommand(kGetState)) return false;
    if (!link.GetFeatureReport(kFeatureSettingsArea, Bytes(image.settings), kSettingsAreaSize) &&
        !link.ReadDeviceMemory(kSettingsAddress, kSettingsAreaSize))
        return false;
    if (!link.GetFeatureReport(kFeatureColourArea, Bytes(image.colours), kColourAreaSize) &&
        !link.ReadDeviceMemory(kColourAddress, kColourAreaSize))
        return false;
    return link.ReadDeviceMemory(kSlotAddress, kSlotAreaSize);
}

bool ProfileSync::ReconcileDeviceImage() {
    if (!ImageChecksumsValid(profiles_.image)) {
        // The write that follows compares contents with recomputed
        // checksums, which alone would leave a broken checksum on the
        // keyboard; these areas are therefore sent whatever they hold.
        damagedAreas_ = DamagedAreas(profiles_.image);
        return false;
    }
    ProfileRecord& record = profiles_.current();
    CopyImageToRecord(profiles_.image, record);
    bool changed = false;
    for (int k = 0; k < kProgrammableKeys; ++k) {
        FunctionBlock& block = record.slotBlocks[k].block;
        if (block.functionCode == 0 && restoreFunctionCode(block)) changed = true;
        FunctionRecord& slot = record.slots[k];
        if (!SameBytes(slot.block, block)) {
            slot.block = block;
            if ((block.functionType & 0x7F) == kTypeMacro) ImportMacroFromKeyboard(macros_, slot);
        }
    }
    record.checksum.set(RecordChecksum(record));
    QueueProfileSaves(profiles_, programFolder_, profiles_.currentProfile, fileWriter_);
    return !changed;
}

bool ProfileSync::WriteProfileToDevice(bool select, bool force) {
    if (link_.busy()) {
        // Asked from inside another command's wait: the write runs whole
        // once that sequence is over.
        link_.whenIdle([this, select, force] { WriteProfileToDevice(select, force); });
        return false;
    }
    bool written = false;
    Q_EMIT keySelectionClearRequested();
    TimerSetDeviceTemp.stop();
    TimerDeviceDataChange.stop();
    SetInterfaceEnabled(false);
    if (select) SaveCurrentProfile(programFolder_, profiles_, -1);
    profiles_.SealProfiles();
    ApplyProfileKeyRepeat(profiles_.editedProfile);
    QueueProfileSaves(profiles_, programFolder_, -1, fileWriter_);

    if (link_.SendCommand(kBeginProfileWrite)) {
        DeviceImage& image = profiles_.image;
        image.settings.checksum.set(Checksum16(Bytes(image.settings.block), sizeof(SettingsBlock)));
        image.colours.checksum.set(Checksum16(Bytes(image.colours.maps), sizeof(image.colours.maps)));
        const ProfileRecord& r = profiles_.edited();
        const int damaged = damagedAreas_;
        bool ok = true;
        if (force || (damaged & kSettingsArea) || !SameBytes(image.settings, r.settings))
            ok = link_.WriteDeviceMemory(kSettingsAddress, kSettingsAreaSize, Bytes(r.settings), kWriteMemory);
        if (ok && (force || (damaged & kColourArea) || !SameBytes(image.colours, r.keyColours)))
            ok = link_.WriteDeviceMemory(kColourAddress, kColourAreaSize, Bytes(r.keyColours), kWriteMemory);
        for (int k = 0; ok && k < kProgrammableKeys; ++k) {
            if (force || (damaged & (kSlotArea0 << k)) || !SameBytes(image.slots[k], r.slotBlocks[k]))
                ok = link_.WriteDeviceMemory(static_cast<uint16_t>(kSlotAddress + 256 * k), sizeof(SlotBlock),
                                             Bytes(r.slotBlocks[k]), kWriteSlotMemory);
        }
        // Closed even after a failure; the image then holds what should be
        // on the keyboard, so the next write compares against that.
        written = link_.SendCommand(kEndProfileWrite) && ok;
        leds_.RefreshKeyLeds(true);
        CopyRecordToImage(profiles_.edited(), profiles_.image);
        damagedAreas_ = 0;
    }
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
    previewOrCommit(false, part, false);
}

void ProfileSync::CommitPreview(bool quiet) { previewOrCommit(true, 0, quiet); }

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

void ProfileSync::previewOrCommit(bool commit, int part, bool quiet) {
    if (commit && !previewPending_) return;
    if (!link_.ready()) return;
    if (!commit) previewDirty_ |= 1 << part;
    if (link_.busy()) {
        if (commit)
            link_.whenIdle([this, quiet] { CommitPreview(quiet); });
        else
            TimerSetDeviceTemp.start();  // again 100 ms later
        return;
    }
    if (commit) {
        if (!quiet) SetInterfaceEnabled(false);
        if (link_.SendCommand(kCommitPreview) && !quiet) readBackAndReconcile();
        previewDirty_ = 0;
        if (!quiet) SetInterfaceEnabled(true);
        return;
    }
    if (profiles_.editedProfile == profiles_.currentProfile) {
        const ProfileRecord& r = profiles_.edited();
        if (link_.SendCommand(kBeginPreview)) {
            if (previewDirty_ & kSettingsBit) {
                previewDirty_ &= ~kSettingsBit;
                link_.WriteDeviceMemory(kSettingsAddress, kSettingsAreaSize, Bytes(r.settings), kWriteMemory);
            }
            for (int m = 0; m < kColourMapCount; ++m) {
                const int bit = 1 << (1 + m);
                if (!(previewDirty_ & bit)) continue;
                previewDirty_ &= ~bit;
                if (link_.SetFeatureReport(static_cast<uint8_t>(kFeaturePreviewMap0 + m), Bytes(r.keyColours.maps[m]),
                                           kPreviewMapSize)) {
                    for (int poll = 0; poll < kUploadPolls; ++poll) {
                        QThread::msleep(kUploadPollMs);
                        uint8_t done = 0;
                        if (link_.GetFeatureReport(kFeatureUploadState, &done, 1)) {
                            if (done) break;
                        } else if (link_.terminating() || !link_.isPresent()) {
                            break;
                        }
                    }
                }
                if (link_.terminating()) break;
            }
        }
        link_.SendCommand(kEndPreview);
        leds_.RefreshKeyLeds(true);
    }
    previewPending_ = true;
}

bool ProfileSync::readBackAndReconcile() {
    if (!ReadDeviceImage()) return false;
    if (!ReconcileDeviceImage()) return WriteProfileToDevice(false, false);
    return true;
}

bool ProfileSync::FactoryResetDevice() {
    if (link_.busy()) {
        link_.whenIdle([this] { FactoryResetDevice(); });
        return false;
    }
    SetInterfaceEnabled(false);
    const bool done = link_.SendCommand(kFactoryReset) && readBackAndReconcile();
    SetInterfaceEnabled(true);
    return done;
}

void ProfileSync::onDeviceDataChangeTimer() {
    TimerDeviceDataChange.stop();
    if (link_.busy()) {
        TimerDeviceDataChange.start();  // try again 200 ms later
        return;
    }
    readBackAndReconcile();
    Q_EMIT pagesRefreshRequested();
}

void ProfileSync::SetInterfaceEnabled(bool enabled) { Q_EMIT interfaceEnabledChanged(enabled); }

void ProfileSync::ApplyKeyRepeat(int delay, int speed, bool permanent) {
    delay = std::clamp(delay, 0, platform::kMaxRepeatDelay);
    speed = std::clamp(speed, 0, platform::kMaxRepeatSpeed);
    if (const auto now = keyRepeat_.delay(); now && *now != delay) keyRepeat_.setDelay(delay, permanent);
    if (const auto now = keyRepeat_.speed(); now && *now != speed) keyRepeat_.setSpeed(speed, permanent);
}

void ProfileSync::ApplyProfileKeyRepeat(int profile) {
    if (profile < 0 || profile >= kProfileCount) return;
    const ProfileRecord& r = profiles_.profiles[profile];
    profiles_.appliedDelay = r.repeatDelay.get();
    profiles_.appliedSpeed = r.repeatSpeed.get();
    ApplyKeyRepeat(profiles_.appliedDelay, profiles_.appliedSpeed, true);
}

}  // namespace varkel::device
