// The link to the keyboard and everything built on it, wired in one place:
// the device list, the link, the LEDs, the profile sync, the profile
// commands and, for a caller
// that follows the keyboard as it comes and goes, the connection. The
// profiles, macros, key repeat and store it works on belong to the caller and
// outlive the stack.
//
// The backend is the device list the caller hands in: hidraw and virtual
// devices for the program, one of them for a test, or a list serving the
// simulated keyboard in-process.
#pragma once

#include <memory>

#include "device/device_link.h"
#include "device/keyboard_connection.h"
#include "device/keyboard_leds.h"
#include "device/profile_commands.h"
#include "device/profile_sync.h"
#include "platform/hid/device_list.h"

namespace varkel::device {

class KeyboardStack {
public:
    // `store` persists what the sync changes; nullptr keeps everything in
    // memory (a tool that must leave the program's files alone).
    KeyboardStack(std::unique_ptr<hid::DeviceList> devices, ProfileSet& profiles, MacroTable& macros,
                  platform::KeyRepeatControl& keyRepeat, ProfileStore* store, const LinkOptions& linkOptions = {});
    ~KeyboardStack();
    KeyboardStack(const KeyboardStack&) = delete;
    KeyboardStack& operator=(const KeyboardStack&) = delete;

    // Follows the keyboard named by `options` from now on: each one that is
    // plugged in is read, reconciled and written back (see
    // KeyboardConnection). Once per stack.
    KeyboardConnection& startConnection(const ConnectionOptions& options);
    // Lets the keyboard go: the connection checks it in.
    void stopConnection();

    // Without a connection, for a one-shot job: waits for the virtual
    // devices to answer, checks out the first keyboard with these ids and
    // attaches it to the link, ready for jobs. False when there is none.
    bool attachFirstKeyboard(int vid, int pid);
    // The keyboard attachFirstKeyboard took; nullptr before.
    const hid::HidDevice* attachedKeyboard() const { return attached_.get(); }

    std::unique_ptr<hid::DeviceList> devices;
    DeviceLink link;
    KeyboardLeds leds;
    ProfileSync sync;
    // Every keyboard sequence on the profiles.
    ProfileCommands commands;
    // Made by startConnection.
    std::unique_ptr<KeyboardConnection> connection;

private:
    ProfileSet& profiles_;
    std::unique_ptr<hid::HidDevice> attached_;
};

}  // namespace varkel::device
