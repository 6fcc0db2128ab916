// Makes another profile current, the way the keyboard's profile keys ask
// for it: the profile becomes the one edited (the window redraws), then it
// is written to the keyboard with the select flag, which saves it as
// CurrentProfile. The game profiles switch through here too, so a switch is
// the same whoever asks for it. Each switch is a job of the keyboard link.
#pragma once

#include <QObject>

namespace varkel {
class ProfileSet;
namespace device {
class DeviceLink;
class ProfileSync;
}  // namespace device
}  // namespace varkel

namespace varkel::app {

class ProfileSwitcher : public QObject {
    Q_OBJECT
public:
    ProfileSwitcher(ProfileSet& profiles, device::DeviceLink& link, device::ProfileSync& sync,
                    QObject* parent = nullptr);

    // Edits profile `index` (0 to 4) and writes it into the keyboard as the
    // current one; another index writes the edited profile.
    void SwitchProfile(int index);
    // The profile keys: cycle, up and down (key action codes), counted from
    // the profile current when the job starts.
    void switchProfileByKey(int code);

Q_SIGNALS:
    // Another profile is edited now: the pages show it.
    void editedProfileChanged();

private:
    ProfileSet& profiles_;
    device::DeviceLink& link_;
    device::ProfileSync& sync_;
};

}  // namespace varkel::app
