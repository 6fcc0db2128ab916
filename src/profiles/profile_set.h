// The five profiles and everything that says which of them is where: the one
// shown for editing, the user's chosen one, the one current on the keyboard,
// which profile the keyboard really holds, the keyboard's memory image and
// the user's edits not applied yet. All of it is private; the program changes
// it only through the operations below, which keep these rules:
//
// - Each profile is held twice: as its file holds it (`stored`, what was
//   loaded, applied or taken from the keyboard) and as the window shows it
//   (`profile`: the stored one plus the user's edits since). Edits reach the
//   stored profile, and so the file, only through Apply or a reset.
// - A switch (a profile key, a game, a command from outside) changes the
//   profile on the keyboard, never the user's choice, and never applies
//   edits: the keyboard gets the stored profile.
// - What is read from the keyboard goes into the profile the keyboard holds,
//   and only into it; after a factory reset it holds none of ours, and a
//   read then takes nothing.
//
// Plain data: the device code runs the keyboard's sequences and calls these
// operations as it goes; the store reads and writes the files.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "profiles/profile_edits.h"
#include "profiles/profile_record.h"

namespace varkel {

// keyboardProfile() when no read or write since the start says which
// profile the keyboard holds.
inline constexpr int kKeyboardProfileUnknown = -1;
// keyboardProfile() after a factory reset: the keyboard holds its factory
// contents, none of the five profiles.
inline constexpr int kKeyboardProfileNone = -2;

class ProfileSet {
public:
    ProfileSet();

    // --- Reading -----------------------------------------------------------

    // Profile `index` (0 to 4) as shown, with the user's edits.
    const ProfileRecord& profile(int index) const { return profiles_[checked(index)]; }
    // Profile `index` as its file holds it.
    const ProfileRecord& stored(int index) const { return stored_[checked(index)]; }
    const ProfileRecord& edited() const { return profiles_[editedProfile_]; }
    const ProfileRecord& current() const { return profiles_[currentProfile_]; }

    // Shown and edited in the window.
    int editedProfile() const { return editedProfile_; }
    // The user's choice: the last profile applied (or read from the settings).
    int homeProfile() const { return homeProfile_; }
    // The profile meant to be on the keyboard: the last one written, switched
    // to or chosen. The settings' CurrentProfile names it.
    int currentProfile() const { return currentProfile_; }
    // The profile the keyboard holds as far as the program knows: an index,
    // kKeyboardProfileUnknown or kKeyboardProfileNone.
    int keyboardProfile() const { return keyboardProfile_; }
    // The keyboard's memory image: what it holds as far as the program knows.
    const DeviceImage& image() const { return image_; }
    // Units of profile `index` the user changed since it was last applied,
    // written or loaded.
    EditUnits userEdits(int index) const { return userEdits_[checked(index)]; }
    // Any edit of profile `index` not applied yet (also outside the
    // keyboard's areas: name, game program, launch paths, texts).
    bool editsPending(int index) const;

    // --- The window --------------------------------------------------------

    // Shows profile `index` for editing; the keyboard keeps its profile.
    // False for an index outside 0 to 4.
    [[nodiscard]] bool ShowProfile(int index);
    // How the interface changes a profile: `change` edits the shown record,
    // and what it changed in the keyboard's areas is recorded as the user's.
    // A change that waits for a dialog names the units it may change in
    // `within`, so that a re-read handled meanwhile is not taken for the
    // user's.
    template <typename Change>
    void Edit(int index, Change&& change, EditUnits within = AllEditUnits()) {
        ProfileRecord& record = profiles_[checked(index)];
        const DeviceImage before = RecordAreas(record);
        change(record);
        userEdits_[index] |= DifferentUnits(before, RecordAreas(record)) & within;
    }
    template <typename Change>
    void EditEdited(Change&& change, EditUnits within = AllEditUnits()) {
        Edit(editedProfile_, std::forward<Change>(change), within);
    }
    // A change from outside the window (a script) to profile `index`: made in
    // the stored copy and in the shown one alike, so that the user's other
    // edits stay edits. The edit marks do not change.
    template <typename Change>
    void ChangeStored(int index, Change&& change) {
        change(stored_[checked(index)]);
        change(profiles_[checked(index)]);
        if (checked(index) == currentProfile_) RefreshActionTexts();
    }
    // Apply (OK, Save): the shown profile becomes the user's choice and the
    // current one, and every edit is applied (each profile's stored copy
    // becomes what the window shows). Returns the profile to write.
    int Apply();
    // "Default Setting": the shown profile gets its factory contents, stored
    // as they are; the other profiles keep theirs. It becomes the current
    // profile (the user's choice stays). Returns the profile to write.
    int ResetEdited();

    // --- The keyboard ------------------------------------------------------

    // A switch to profile `index` (a profile key, a game, a command): it
    // becomes current and shown; the user's choice and the edits stay. The
    // keyboard is to get stored(index). False for an index outside 0 to 4.
    [[nodiscard]] bool Switch(int index);
    // A switch that is also the user's choice (a profile chosen from the
    // tray or by a script): the edits stay, as they do for a switch.
    [[nodiscard]] bool Choose(int index);
    // The start of a connection: a keyboard that was written or read in this
    // run still holds that profile, and the current profile stays what it
    // is; the first keyboard of a run is taken to hold the user's choice,
    // which becomes current. Returns the profile the keyboard holds: when it
    // is not the current one (a switch or an apply that never reached it, a
    // factory reset), the current profile is to be written once the
    // keyboard's own changes are taken.
    int KeyboardConnected();
    // A full write of stored(index) was sent: the keyboard holds it, the
    // image says so, the stored profile is sealed and its key-areas edits
    // are on the keyboard as far as they were applied.
    void MarkWritten(int index);
    // The keyboard was reset to its factory contents.
    void MarkFactoryReset();

    // Where the link's reads of the keyboard's memory land. Only the link
    // writes here, and the reconcile that follows decides what of it reaches
    // a profile.
    DeviceImage& imageForReads() { return image_; }

    // Takes `units` from the image into the profile the keyboard holds:
    // into its stored copy whole, and into the shown one where the keyboard
    // changed them since `before` or the user did not edit them (the
    // keyboard's change replaces the user's edit). A slot block taken whose
    // function code is 0 is first given to `restoreCode` (true: it filled one
    // in). Nothing is taken while the keyboard holds none of the profiles.
    struct Taken {
        int profile = -1;          // the profile taken into; -1: none
        EditUnits shown = 0;       // units that reached the shown profile
        EditUnits replaced = 0;    // of them, units that replaced a user's edit
        bool codeRestored = false; // the keyboard lacked a function code
        int macroSlots = 0;        // slots (one bit each) now holding the keyboard's macro
    };
    Taken TakeFromKeyboard(const DeviceImage& before, EditUnits units,
                           const std::function<bool(FunctionBlock&)>& restoreCode = {});
    // The same for a change the keyboard reported while it was being
    // written: `units` of `reported` are the keyboard's own change, and are
    // taken whatever the image holds now.
    Taken TakeReportedChange(const DeviceImage& reported, EditUnits units);
    // Replaces slot `key` of profile `index` (stored, and shown where the
    // user has not edited it) with `slot`: a macro from the library in place
    // of the keyboard's copy of it.
    void SetKeyboardSlot(int index, int key, const FunctionRecord& slot);
    // Brings what is derived in profile `index` (slot blocks from the slots,
    // the checksums) up to date, in both copies.
    void Seal(int index);

    // --- Files -------------------------------------------------------------

    // Profile `index` as read from its file (or made from factory contents):
    // both copies become `record`, its edit marks go.
    void LoadRecord(int index, const ProfileRecord& record);
    // LoadRecord of profile `index` changed by `change`: as if its file had
    // held it so (a tool, or a test, setting up profiles).
    template <typename Change>
    void ChangeAsLoaded(int index, Change&& change) {
        ProfileRecord record = stored(index);
        change(record);
        LoadRecord(index, record);
    }
    // After the files were read: the image is taken to be the current
    // profile's (until the keyboard is read), and the action texts and the
    // applied key-repeat values follow it.
    void FollowLoadedCurrent();
    // Import: the shown profile takes `record` as an edit (applied later,
    // or dropped by Cancel).
    void ImportIntoEdited(const ProfileRecord& record);
    // Sets all three indexes from the "CurrentProfile" setting; a value
    // outside 0 to 4 selects profile 0.
    void SelectFromSetting(int currentProfileSetting);
    // Makes `index` current (the settings' CurrentProfile was written);
    // false for an index outside 0 to 4.
    bool MakeCurrent(int index);

    // The launch path and the text of key `slot` (0 to kProgrammableKeys-1)
    // in the current profile as stored: what the key actions that the
    // keyboard asks the computer for carry out, never an edit in progress.
    // They follow every change of the current profile as stored.
    std::u16string actionLaunchPath(int slot) const;
    std::u16string actionSendString(int slot) const;

    // The key-repeat values last applied to the system, taken from the
    // current profile when the profiles are loaded.
    struct KeyRepeatValues {
        int delay = 0;
        int speed = 0;
    };
    KeyRepeatValues appliedRepeat() const { return appliedRepeat_; }
    // Profile `index`'s values as stored become the applied ones; returned,
    // for the caller to hand to the system. An index outside 0 to 4 keeps
    // the applied values.
    KeyRepeatValues ApplyRepeatOf(int index);

private:
    static int checked(int index);
    Taken take(const DeviceImage& from, EditUnits keyboardChanged, EditUnits units,
               const std::function<bool(FunctionBlock&)>& restoreCode);
    void takeSlot(int index, int key);
    void RefreshActionTexts();

    std::array<ProfileRecord, kProfileCount> profiles_{};
    std::array<ProfileRecord, kProfileCount> stored_{};
    std::array<EditUnits, kProfileCount> userEdits_{};
    int currentProfile_ = 0;
    int homeProfile_ = 0;
    int editedProfile_ = 0;
    int keyboardProfile_ = kKeyboardProfileUnknown;
    // Copies of the current profile's launch paths and texts as stored.
    std::array<PathField, kProgrammableKeys> actionLaunchPaths_{};
    std::array<PathField, kProgrammableKeys> actionSendStrings_{};
    KeyRepeatValues appliedRepeat_;
    DeviceImage image_{};
};

}  // namespace varkel
