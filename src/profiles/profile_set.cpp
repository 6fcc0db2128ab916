/*
 * Fills the profiles with factory contents, reseals them, sets the selection and refreshes the
 * current profile's action texts.
 */
#include "profiles/profile_set.h"

namespace varkel {

ProfileSet::ProfileSet() { ResetProfile(-1); }

void ProfileSet::ResetProfile(int p) {
    if (p > kProfileCount - 1) return;
    for (int i = 0; i < kProfileCount; ++i)
        if (p < 0 || p == i) ResetRecord(profiles[i], i);
}

void ProfileSet::SealProfiles() {
    for (ProfileRecord& record : profiles) SealRecord(record);
}

void ProfileSet::SelectFromSetting(int currentProfileSetting) {
    const int p = (currentProfileSetting >= 0 && currentProfileSetting < kProfileCount) ? currentProfileSetting : 0;
    currentProfile = homeProfile = editedProfile = p;
}

// Terminates the copies, so the profile's own fields stay untouched. The copies do not follow
// later changes to the profile or the selection until this runs again.
void ProfileSet::RefreshActionTexts() {
    for (int k = 0; k < kProgrammableKeys; ++k) {
        actionLaunchPaths[k] = profiles[currentProfile].launchPaths[k];
        actionSendStrings[k] = profiles[currentProfile].sendStrings[k];
        actionLaunchPaths[k].terminate();
        actionSendStrings[k].terminate();
    }
}

}  // namespace varkel
