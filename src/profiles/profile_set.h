// The five profiles, the selection indexes and the keyboard's memory image:
// one object that the program owns and hands to whoever edits them.
#pragma once

#include <array>
#include <utility>

#include "profiles/profile_edits.h"
#include "profiles/profile_record.h"

namespace varkel {

class ProfileSet {
public:
    ProfileSet();

    std::array<ProfileRecord, kProfileCount> profiles{};
    int currentProfile = 0;  // active on the keyboard
    int homeProfile = 0;     // the user's chosen profile
    int editedProfile = 0;   // shown and edited in the interface
    DeviceImage image{};

    // Copies of the launch paths and texts of the current profile, used by the
    // key actions the keyboard asks the computer to carry out.
    std::array<PathField, kProgrammableKeys> actionLaunchPaths{};
    std::array<PathField, kProgrammableKeys> actionSendStrings{};

    // The key-repeat values last applied to the system, taken from the
    // current profile when the profiles are loaded.
    int appliedDelay = 0;
    int appliedSpeed = 0;

    // Per profile: the units of the keyboard's areas the user changed since
    // the profile was last written to the keyboard or loaded from its file.
    // A re-read from the keyboard keeps these unless the keyboard changed
    // them too.
    std::array<EditUnits, kProfileCount> userEdits{};

    // How the interface changes a profile: `change` edits the record, and
    // what it changed in the keyboard's areas is recorded as the user's.
    // A change that waits for a dialog names the units it may change in
    // `within`, so that a re-read handled meanwhile is not taken for the
    // user's.
    template <typename Change>
    void Edit(int index, Change&& change, EditUnits within = AllEditUnits()) {
        ProfileRecord& record = profiles[index];
        const DeviceImage before = RecordAreas(record);
        change(record);
        userEdits[index] |= DifferentUnits(before, RecordAreas(record)) & within;
    }
    template <typename Change>
    void EditEdited(Change&& change, EditUnits within = AllEditUnits()) {
        Edit(editedProfile, std::forward<Change>(change), within);
    }

    ProfileRecord& edited() { return profiles[editedProfile]; }
    const ProfileRecord& edited() const { return profiles[editedProfile]; }
    ProfileRecord& current() { return profiles[currentProfile]; }

    // Factory contents for profile p; p < 0 resets all five, p > 4 nothing.
    void ResetProfile(int p);
    void SealProfiles();
    // Sets all three indexes from the "CurrentProfile" setting; a value
    // outside 0 to 4 selects profile 0.
    void SelectFromSetting(int currentProfileSetting);
    void RefreshActionTexts();
};

}  // namespace varkel
