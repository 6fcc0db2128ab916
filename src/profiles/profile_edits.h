// The parts of a profile that the keyboard holds too, cut into units that a
// re-read can take one by one: each field of the settings block, each key
// colour map, each slot block. A profile remembers which units the user
// changed since it was last written to the keyboard; a re-read takes from
// the keyboard the units the user left alone and those the keyboard itself
// changed, and keeps the user's other edits.
#pragma once

#include <cstdint>
#include <string>

#include "profiles/profile_record.h"

namespace varkel {

// One bit per unit.
using EditUnits = uint64_t;

// The units of the settings block's first 32 bytes: what the keyboard's
// state report carries.
EditUnits StateReportUnits();
EditUnits AllEditUnits();
// Units of one keyboard area: the settings block, the colour maps, slot k.
EditUnits SettingsUnits();
EditUnits ColourUnits();
EditUnits SlotUnit(int key);

// The record's three areas as the keyboard would hold them, the slot blocks
// taken from the slots (what the user edits). Checksums are left as they are.
DeviceImage RecordAreas(const ProfileRecord& record);
// Units whose bytes differ between two images (checksums not compared).
EditUnits DifferentUnits(const DeviceImage& a, const DeviceImage& b);
// Copies `units` from the image into the record's areas and recomputes their
// checksums. A slot unit lands in the slot block only: the caller carries it
// into the slot, where a macro may have to be looked up first.
void TakeUnits(const DeviceImage& from, EditUnits units, ProfileRecord& into);
// "brightness, P2": the units named for a trace line.
std::string UnitNames(EditUnits units);

}  // namespace varkel
