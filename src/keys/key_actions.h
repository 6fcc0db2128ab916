// Action codes of the keys the computer carries out for the keyboard (input
// report 0x11): the keyboard sends one of these when such a key is pressed.
#pragma once

#include <cstdint>

namespace varkel {

enum KeyActionCode : uint8_t {
    kActionLaunchBase = 0x80,    // + programmable key 0 to 3: launch its program
    kActionSendTextBase = 0xC0,  // + programmable key 0 to 3: type its text
    kActionOpenWindow = 0xF0,
    kActionProfileCycle = 0xF1,  // next profile, after the fifth the first
    kActionProfileUp = 0xF2,     // next profile, stopping at the fifth
    kActionProfileDown = 0xF3,   // previous profile, stopping at the first
};

}  // namespace varkel
