#include "app/profile_switcher.h"

#include "device/device_link.h"
#include "device/profile_sync.h"
#include "keys/key_actions.h"
#include "profiles/profile_set.h"

namespace varkel::app {

ProfileSwitcher::ProfileSwitcher(ProfileSet& profiles, device::DeviceLink& link, device::ProfileSync& sync,
                                 QObject* parent)
    : QObject(parent), profiles_(profiles), link_(link), sync_(sync) {}

void ProfileSwitcher::SwitchProfile(int index) {
    link_.runJob([this, index] {
        if (index >= 0 && index < kProfileCount) {
            profiles_.editedProfile = index;
            Q_EMIT editedProfileChanged();
        }
        sync_.WriteProfileToDevice(true, false);
    });
}

void ProfileSwitcher::switchProfileByKey(int code) {
    // One switch at a time, each counted from the profile the one before
    // made current: the job reads currentProfile when it starts.
    link_.runJob([this, code] {
        const int current = profiles_.currentProfile;
        if (code == kActionProfileCycle)
            SwitchProfile(current + 1 >= kProfileCount ? 0 : current + 1);
        else if (code == kActionProfileUp && current < kProfileCount - 1)
            SwitchProfile(current + 1);
        else if (code == kActionProfileDown && current > 0)
            SwitchProfile(current - 1);
    });
}

}  // namespace varkel::app
