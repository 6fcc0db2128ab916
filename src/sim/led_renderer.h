// What the simulated keyboard's LEDs show: the active lighting slot's effect,
// at the settings' brightness and speed, at a given time.
#pragma once

#include <array>
#include <cstdint>

#include "profiles/profile_record.h"

namespace varkel::sim {

using LedPlanes = std::array<uint8_t, kColourMapSize>;  // red, green, blue planes of 6 × 18

// Full period of a moving effect at speed 0 to 3 (3 is the fastest).
int EffectPeriodMs(int speed);

// The colours of all LEDs for `settings` (effect slotEffect[activeLightSlot])
// and the per-key maps of `colours` (used by Customize), at `nowMs`.
// Brightness 1 to 4 scales to quarters of full light (values above 4 count as
// 4, 0 is dark); lightEnable 0 turns the backlight off.
LedPlanes RenderLeds(const SettingsBlock& settings, const ColourArea& colours, int64_t nowMs);

}  // namespace varkel::sim
