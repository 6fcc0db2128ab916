// An accessibility bus of the test program's own, as a desktop session
// starts it for its screen readers: a session bus, the AT-SPI launcher on
// it saying that a screen reader listens, the accessibility bus it starts
// and the registry there. The program's Qt finds it through the session
// bus, as on a desktop; atspi_probe is given the address.
#pragma once

#include <string>

namespace varkel::testing {

// Starts them once for the whole test program and points
// DBUS_SESSION_BUS_ADDRESS at the session bus; to be called before the application object
// exists; returns once the registry is there, as `probe` (atspi_probe)
// tells. False (with the reason in `why`) when it cannot be started.
bool UseOwnAccessibilityBus(const std::string& probe, std::string& why);

// The accessibility bus's address, for atspi_probe (AT_SPI_BUS_ADDRESS):
// a reader told the bus asks nobody else, such as an X server's property.
const std::string& AccessibilityBusAddress();

}  // namespace varkel::testing
