// Keeps the keyboard's one profile and the program's five consistent: reads
// the keyboard's memory image and reconciles it with the current profile,
// writes the edited profile (only the areas that differ unless forced),
// previews lighting changes live and commits them, re-reads after the
// keyboard reports a change, performs the factory reset, and applies a
// profile's key-repeat values to the system.
#pragma once

#include <QObject>
#include <QTimer>

#include <filesystem>

#include "profiles/background_file_writer.h"
#include "profiles/profile_set.h"

namespace varkel {
class MacroTable;
namespace platform {
class KeyRepeatControl;
}
}  // namespace varkel

namespace varkel::device {

class DeviceLink;
class KeyboardLeds;

// Asks for the state, then reads the three areas into `image`, which must
// be the image of the profiles the link was given (the 0x03 answers land
// there). False at the first step that fails.
bool ReadKeyboardImage(DeviceLink& link, DeviceImage& image);

// What a live preview sends: the settings area, or one of the four key
// colour maps.
enum class PreviewArea : int { Settings = 0, KeyColours0 = 1, KeyColours1, KeyColours2, KeyColours3 };
constexpr PreviewArea KeyColourArea(int map) { return static_cast<PreviewArea>(1 + map); }

class ProfileSync : public QObject {
    Q_OBJECT
public:
    ProfileSync(DeviceLink& link, KeyboardLeds& leds, ProfileSet& profiles, MacroTable& macros,
                platform::KeyRepeatControl& keyRepeat, std::filesystem::path programFolder,
                QObject* parent = nullptr);

    // True when the whole image was read into the profiles' device image.
    bool ReadDeviceImage();
    // True when the image was taken as it is; false when the program's
    // profile has to be written back (damaged image, or a function code only
    // the program knows was filled in).
    bool ReconcileDeviceImage();
    // Writes the edited profile; `select` makes it the current one. True
    // when every command of the write was acknowledged (false also when the
    // write was put off until a command in flight has ended).
    bool WriteProfileToDevice(bool select, bool force);
    void PreviewChange(PreviewArea area);
    void CommitPreview(bool quiet);
    // True when the reset was acknowledged and the image read back.
    bool FactoryResetDevice();
    void ApplyKeyRepeat(int delay, int speed, bool permanent);
    void ApplyProfileKeyRepeat(int profile);

    // What the pages call after a lighting change: marks the area and lets
    // TimerSetDeviceTemp send it shortly.
    void schedulePreview(PreviewArea area);
    // A new connection starts with no preview.
    void clearPreviewState();
    bool previewPending() const { return previewPending_; }
    int previewDirty() const { return previewDirty_; }

    const std::filesystem::path& programFolder() const { return programFolder_; }
    // Waits until the profile files saved so far are on disk.
    void flushProfileFiles() { fileWriter_.flush(); }

    QTimer TimerSetDeviceTemp;     // 100 ms: the delayed live preview
    QTimer TimerDeviceDataChange;  // 200 ms: re-read after report 0x72

Q_SIGNALS:
    // Disables (false) or enables the window's controls and the tray icon
    // while a write runs.
    void interfaceEnabledChanged(bool enabled);
    // The keyboard page should drop its key selection.
    void keySelectionClearRequested();
    // The profiles were re-read from the keyboard: every page redraws.
    void pagesRefreshRequested();

private:
    void SetInterfaceEnabled(bool enabled);
    void previewOrCommit(bool commit, int part, bool quiet);
    void onDeviceDataChangeTimer();
    bool readBackAndReconcile();

    DeviceLink& link_;
    KeyboardLeds& leds_;
    ProfileSet& profiles_;
    MacroTable& macros_;
    platform::KeyRepeatControl& keyRepeat_;
    std::filesystem::path programFolder_;
    // The profile files are written beside the keyboard write, not before it.
    BackgroundFileWriter fileWriter_;
    bool previewPending_ = false;
    int previewDirty_ = 0;
    // Areas the last image read from the keyboard held with a wrong
    // checksum: the next write sends them even when their bytes match.
    int damagedAreas_ = 0;
};

}  // namespace varkel::device
