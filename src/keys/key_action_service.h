// Carries out the keys the keyboard hands to the computer (see
// key_actions.h): the programmable keys' launch and text actions, the profile
// keys, and the key that opens the window, which is only asked for here and
// shown by the window itself. The profile keys are switches of the profile
// commands (ProfileCommands::StepProfile), as the game profiles' are.
//
// The typist of the session is opened on the first text key: a second
// display connection that the start-up does not need.
#pragma once

#include <QObject>

#include "platform/window/display_session.h"
#include <QString>

#include <memory>

namespace varkel {
class ProfileSet;
class ProfileStore;
class TextTyper;
namespace device {
class DeviceLink;
class ProfileCommands;
}  // namespace device

class KeyActionService : public QObject {
    Q_OBJECT
public:
    // Takes the keyboard's key actions from `link` from now on. `store`
    // keeps, in the settings, what the desktop answered about typing into
    // other programs.
    KeyActionService(ProfileSet& profiles, ProfileStore& store, device::DeviceLink& link,
                     device::ProfileCommands& commands, platform::DisplaySession session,
                     QObject* parent = nullptr);
    ~KeyActionService() override;

    // A key action code the keyboard sent.
    void performKeyAction(int code);
    // The typer of this session, opened on first use.
    TextTyper* textTyper();
    // Opens the typer ahead of the first text key where opening it changes
    // what other programs see: a Wayland virtual keyboard, which programs
    // take up only once the compositor has announced it.
    void prepareTyping();

Q_SIGNALS:
    // The window-key: the main window opens (when it may).
    void showWindowRequested();

private:
    // The profile keys: cycle, up and down.
    void switchProfileByKey(int code);
    void launchSlotProgram(int slot);
    void typeSlotText(int slot);
    void traceNote(const QString& line);

    ProfileSet& profiles_;
    platform::DisplaySession session_;
    ProfileStore& store_;
    device::DeviceLink& link_;
    device::ProfileCommands& commands_;
    std::unique_ptr<TextTyper> typer_;
};

}  // namespace varkel
