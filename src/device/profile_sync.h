// Keeps the keyboard's one profile and the program's five consistent: reads
// the keyboard's memory image and reconciles it with the profile the keyboard
// holds, writes the current profile (only the areas that differ unless forced),
// previews lighting changes live and commits them, re-reads after the
// keyboard reports a change, performs the factory reset, and applies a
// profile's key-repeat values to the system.
//
// Every sequence here is a job of the link (see DeviceLink::runJob): asked
// for while another one runs, it waits its turn; it takes the profile it
// works on when it starts. Nothing here touches a file: the records change
// in memory and the store is told what to persist.
#pragma once

#include <QObject>
#include <QTimer>

#include "device/device_link.h"
#include "device/macro_import.h"
#include "profiles/profile_set.h"

namespace varkel {
class MacroTable;
class ProfileStore;
namespace platform {
class KeyRepeatControl;
}
}  // namespace varkel

namespace varkel::device {

class KeyboardLeds;

// Asks for the state, then reads the three areas into `image`, which must
// be the image of the profiles the link was given (the 0x03 answers land
// there). The result of the first step that failed, or Acked. Run it inside
// a job.
CommandResult ReadKeyboardImage(DeviceLink& link, DeviceImage& image);

// What a live preview sends: the settings area, or one of the four key
// colour maps.
enum class PreviewArea : int { Settings = 0, KeyColours0 = 1, KeyColours1, KeyColours2, KeyColours3 };
constexpr PreviewArea KeyColourArea(int map) { return static_cast<PreviewArea>(1 + map); }

class ProfileSync : public QObject {
    Q_OBJECT
public:
    // `store` persists what changes; nullptr keeps everything in memory (a
    // tool that must leave the program's files alone).
    ProfileSync(DeviceLink& link, KeyboardLeds& leds, ProfileSet& profiles, MacroTable& macros,
                platform::KeyRepeatControl& keyRepeat, ProfileStore* store, QObject* parent = nullptr);

    // True when the whole image was read into the profiles' device image.
    // Part of a job (the connection, a commit, a reset, a re-read).
    bool ReadDeviceImage();
    // Takes the image into the profile the keyboard holds (see
    // ProfileSet::TakeFromKeyboard) and saves that profile. True when the
    // image was taken as it is, or the keyboard holds none of the profiles
    // (nothing is taken); false when the current profile has to be written
    // back (damaged image, an unfinished write, or a function code only the
    // program knows was filled in).
    bool ReconcileDeviceImage();
    // Writes the current profile as stored (edits not applied stay out):
    // afterwards the keyboard holds it. Whoever chose the profile (an apply,
    // a switch, a reset) has saved it and made it current before. Done when
    // every command of the write was acknowledged; Queued when it waits
    // behind a running job.
    [[nodiscard]] JobResult WriteProfileToDevice(bool force);
    // Marks the area and sends the live preview now, or 100 ms later when
    // the link is not idle.
    void PreviewChange(PreviewArea area);
    // Sends 0x23 when a preview was sent since the last full write; not
    // quiet, it then reads the keyboard back. Waits its turn as a job.
    void CommitPreview(bool quiet);
    // Done when the reset was acknowledged and the image read back (and
    // written back where the program's profile had to be); Queued when it
    // waits behind a running job. The keyboard then holds none of the
    // profiles, and nothing of its factory contents reaches one.
    [[nodiscard]] JobResult FactoryResetDevice();
    // Inside a job: reads the whole image again and reconciles it, writing
    // the current profile back where needed. The first failed result, or
    // Acked.
    CommandResult ReadBackAndReconcile();
    void ApplyKeyRepeat(int delay, int speed, bool permanent);
    void ApplyProfileKeyRepeat(int profile);
    // While held (the macro window is open), macros found on the keyboard
    // wait to be added to the library; the last release imports them, as a
    // job. Holds nest.
    void holdMacroImports(bool hold);

    // What the pages call after a lighting change: marks the area and lets
    // TimerSetDeviceTemp send it shortly.
    void schedulePreview(PreviewArea area);
    // A new connection starts with no preview.
    void clearPreviewState();
    bool previewPending() const { return previewPending_; }
    int previewDirty() const { return previewDirty_; }

    QTimer TimerSetDeviceTemp;     // 100 ms: the delayed live preview
    QTimer TimerDeviceDataChange;  // 200 ms: re-read after report 0x72

Q_SIGNALS:
    // Disables (false) or enables the window's controls and the tray icon
    // while a write runs; sent when the first lock is taken and when the
    // last one is given back.
    void interfaceEnabledChanged(bool enabled);
    // The keyboard page should drop its key selection.
    void keySelectionClearRequested();
    // The profiles were re-read from the keyboard: every page redraws.
    void pagesRefreshRequested();

private:
    // Counted: every disable is matched by one enable.
    void SetInterfaceEnabled(bool enabled);
    // The results of the first command that failed, or Acked.
    CommandResult readImage();
    CommandResult writeNow(bool force);
    // One write of profile `target`, 0x02 to 0x07.
    CommandResult sendProfile(int target, bool force);
    // ProfileSet::TakeFromKeyboard, with the trace told of user's edits the
    // keyboard's change replaced.
    ProfileSet::Taken takeKeyboardChanges(const DeviceImage& before, EditUnits within);
    void onStateReported(const DeviceImage& before);
    // A state report came during the write of `target`: what the keyboard
    // changed goes into the profile, which is saved. True when it has to be
    // written again.
    bool takeStateReportedDuringWrite(int target);
    void previewNow();
    void commitNow(bool quiet);
    CommandResult factoryResetNow();
    void uploadPreviewMap(int map, const ProfileRecord& record);
    void onDeviceDataChangeTimer();

    DeviceLink& link_;
    KeyboardLeds& leds_;
    ProfileSet& profiles_;
    MacroTable& macros_;
    platform::KeyRepeatControl& keyRepeat_;
    ProfileStore* store_;
    bool previewPending_ = false;
    int previewDirty_ = 0;
    int interfaceLocks_ = 0;
    // Areas the keyboard may not hold as the device image says: read with a
    // wrong checksum, or not confirmed by the last write. The next write
    // sends them even when their bytes match.
    int unconfirmedAreas_ = 0;
    // The last write did not end well (the keyboard went, refused or did
    // not answer): what the keyboard holds is not the truth, and the next
    // read writes the profile back instead of taking the keyboard's copy.
    bool writeUnfinished_ = false;
    MacroImportQueue macroImports_;
    // The device image before the last read began.
    DeviceImage keyboardBefore_{};
    bool reading_ = false;
    // A write is sending; a state report meanwhile is kept for afterwards.
    bool writing_ = false;
    DeviceImage imageBeforeWrite_{};
    bool stateReportedDuringWrite_ = false;
    DeviceImage reportedDuringWrite_{};
};

}  // namespace varkel::device
