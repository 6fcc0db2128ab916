/*
 * Builds the link and the objects that work through it, and gives the keyboard back while the link
 * still exists. A keyboard is held either by the connection or, for a one-shot job, in attached_;
 * the destructor lets go of both.
 */
#include "device/keyboard_stack.h"

#include "device/keyboard_match.h"

namespace varkel::device {

KeyboardStack::KeyboardStack(std::unique_ptr<hid::DeviceList> deviceList, ProfileSet& profiles, MacroTable& macros,
                             platform::KeyRepeatControl& keyRepeat, ProfileStore* store, const LinkOptions& linkOptions)
    : devices(std::move(deviceList)),
      link(profiles, linkOptions),
      leds(link, profiles),
      sync(link, leds, profiles, macros, keyRepeat, store),
      commands(link, sync, profiles, store),
      profiles_(profiles) {}

KeyboardStack::~KeyboardStack() {
    // The keyboard is checked in before the link goes.
    stopConnection();
    // The link lets go of its pointer before the device is checked in.
    if (attached_) {
        link.attach(nullptr);
        devices->checkIn(attached_);
    }
    link.setTerminating();
}

KeyboardConnection& KeyboardStack::startConnection(const ConnectionOptions& options) {
    connection = std::make_unique<KeyboardConnection>(*devices, link, leds, sync, profiles_, options);
    return *connection;
}

void KeyboardStack::stopConnection() { connection.reset(); }

bool KeyboardStack::attachFirstKeyboard(int vid, int pid) {
    devices->waitForProbes();
    attached_ = devices->checkOutFirst([vid, pid](const hid::DeviceInfo& d) { return IsKeyboard(d, vid, pid); });
    if (!attached_) return false;
    link.attach(attached_.get());
    // Ready comes last, so the link already has its device when it starts to take jobs.
    link.setReady(true);
    return true;
}

}  // namespace varkel::device
