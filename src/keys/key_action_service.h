// Carries out the keys the keyboard hands to the computer (see
// key_actions.h): the programmable keys' launch and text actions, the profile
// keys, and the key that opens the window, which is only asked for here and
// shown by the window itself. Profile switches go through here whoever asks
// for them (the profile keys, the game profiles), so a switch is always the
// same: the profile becomes the one edited (the pages redraw), then it is
// written to the keyboard with the select flag, which saves it as
// CurrentProfile. Each switch is a job of the keyboard link.
//
// The typist of the session is opened on the first text key: a second
// display connection that the start-up does not need.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace varkel {
class ProfileSet;
class ProfileStore;
class TextTyper;
namespace device {
class DeviceLink;
class ProfileSync;
}  // namespace device

class KeyActionService : public QObject {
    Q_OBJECT
public:
    // Takes the keyboard's key actions from `link` from now on. `store`
    // keeps, in the settings, what the desktop answered about typing into
    // other programs.
    KeyActionService(ProfileSet& profiles, ProfileStore& store, device::DeviceLink& link, device::ProfileSync& sync,
                     QObject* parent = nullptr);
    ~KeyActionService() override;

    // A key action code the keyboard sent.
    void performKeyAction(int code);
    // Edits profile `index` (0 to 4) and writes it into the keyboard as the
    // current one; another index writes the edited profile.
    void SwitchProfile(int index);
    // The typer of this session, opened on first use.
    TextTyper* textTyper();

Q_SIGNALS:
    // The window-key: the main window opens (when it may).
    void showWindowRequested();
    // Another profile is edited now: the pages show it.
    void editedProfileChanged();

private:
    // The profile keys: cycle, up and down, counted from the profile
    // current when the job starts.
    void switchProfileByKey(int code);
    void launchSlotProgram(int slot);
    void typeSlotText(int slot);
    void traceNote(const QString& line);

    ProfileSet& profiles_;
    ProfileStore& store_;
    device::DeviceLink& link_;
    device::ProfileSync& sync_;
    std::unique_ptr<TextTyper> typer_;
};

}  // namespace varkel
