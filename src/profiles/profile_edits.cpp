/*
 * Divides the device image into named byte ranges, the units, and uses a bit mask to say which of
 * them differ or are to be copied. A unit's index in one table is its bit number, so comparing,
 * copying and naming all agree through that table. RecordAreas() turns a record into an image that
 * DifferentUnits() can compare, and TakeUnits() carries chosen units from an image into a record.
 */
#include "profiles/profile_edits.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace varkel {

namespace {

struct Unit {
    std::size_t offset;  // in the device image
    std::size_t size;
    std::string name;
};

constexpr std::size_t kColourOffset = offsetof(DeviceImage, colours);
constexpr std::size_t kSlotOffset = offsetof(DeviceImage, slots);
constexpr int kStateReportBytes = 32;

// The order here fixes the bit numbers, and the programmable keys must stay last because
// SlotUnit() counts back from the end. Offsets within SettingsBlock serve as image offsets
// unchanged, which needs that block at the start of the image.
std::vector<Unit> MakeUnits() {
    std::vector<Unit> units = {
        {offsetof(SettingsBlock, gameMode), 1, "game mode"},
        {offsetof(SettingsBlock, gameModeOptions), 1, "game mode options"},
        {offsetof(SettingsBlock, brightness), 1, "brightness"},
        {offsetof(SettingsBlock, lightEnable), 1, "light enable"},
        {offsetof(SettingsBlock, activeLightSlot), 1, "active lighting slot"},
    };
    for (int s = 0; s < kLightSlots; ++s)
        units.push_back({offsetof(SettingsBlock, slotEffect) + s, 1, "effect of lighting slot " + std::to_string(s + 1)});
    units.push_back({offsetof(SettingsBlock, rolloverMode), 1, "rollover mode"});
    for (int t = 0; t < kEffectCount; ++t)
        units.push_back({offsetof(SettingsBlock, effectParams) + 2 * t, 2, "effect " + std::to_string(t) + " parameters"});
    for (int i = 0; i < 6; ++i)
        units.push_back({offsetof(SettingsBlock, effectColours) + sizeof(ColourList) * i, sizeof(ColourList),
                         "effect " + std::to_string(kEffectColourListEffects[i]) + " colours"});
    units.push_back({offsetof(SettingsBlock, twoColours), sizeof(Rgb) * 2, "two colours"});
    for (int m = 0; m < kColourMapCount; ++m)
        units.push_back({kColourOffset + sizeof(KeyColourMap) * m, sizeof(KeyColourMap),
                         "key colour map " + std::to_string(m + 1)});
    for (int k = 0; k < kProgrammableKeys; ++k)
        units.push_back({kSlotOffset + sizeof(SlotBlock) * k, sizeof(FunctionBlock), "P" + std::to_string(k + 1)});
    return units;
}

// Built once, on first use.
const std::vector<Unit>& Units() {
    static const std::vector<Unit> units = MakeUnits();
    return units;
}

EditUnits UnitsWhere(bool (*inside)(const Unit&)) {
    EditUnits mask = 0;
    for (std::size_t u = 0; u < Units().size(); ++u)
        if (inside(Units()[u])) mask |= EditUnits{1} << u;
    return mask;
}

const uint8_t* Bytes(const DeviceImage& image) { return reinterpret_cast<const uint8_t*>(&image); }

}  // namespace

EditUnits StateReportUnits() {
    // Only units lying wholly inside the report count: two bytes at offset 30 end at 32 and are
    // in, at offset 31 they are out.
    return UnitsWhere([](const Unit& u) { return u.offset + u.size <= kStateReportBytes; });
}
EditUnits SettingsUnits() {
    return UnitsWhere([](const Unit& u) { return u.offset < kColourOffset; });
}
EditUnits ColourUnits() {
    return UnitsWhere([](const Unit& u) { return u.offset >= kColourOffset && u.offset < kSlotOffset; });
}
// `key` counts from 0, so key 0 is the unit named P1.
EditUnits SlotUnit(int key) { return EditUnits{1} << (Units().size() - kProgrammableKeys + key); }
// The shift needs the table to have fewer units than EditUnits has bits.
EditUnits AllEditUnits() { return (EditUnits{1} << Units().size()) - 1; }

DeviceImage RecordAreas(const ProfileRecord& record) {
    DeviceImage image{};
    CopyRecordToImage(record, image);
    for (int k = 0; k < kProgrammableKeys; ++k) image.slots[k].block = record.slots[k].block;
    return image;
}

// Bytes that no unit covers are not compared, such as the part of a slot after its function block.
EditUnits DifferentUnits(const DeviceImage& a, const DeviceImage& b) {
    EditUnits mask = 0;
    for (std::size_t u = 0; u < Units().size(); ++u) {
        const Unit& unit = Units()[u];
        if (std::memcmp(Bytes(a) + unit.offset, Bytes(b) + unit.offset, unit.size) != 0) mask |= EditUnits{1} << u;
    }
    return mask;
}

// Works on a copy of the record's areas, so units not chosen keep the record's own values when the
// copy goes back.
void TakeUnits(const DeviceImage& from, EditUnits units, ProfileRecord& into) {
    DeviceImage areas{};
    CopyRecordToImage(into, areas);
    auto* bytes = reinterpret_cast<uint8_t*>(&areas);
    for (std::size_t u = 0; u < Units().size(); ++u) {
        if (!(units & (EditUnits{1} << u))) continue;
        const Unit& unit = Units()[u];
        std::memcpy(bytes + unit.offset, Bytes(from) + unit.offset, unit.size);
    }
    CopyImageToRecord(areas, into);
    // Takes the whole slot, including the bytes beyond the function block that the unit itself
    // spans.
    for (int k = 0; k < kProgrammableKeys; ++k)
        if (units & SlotUnit(k)) into.slotBlocks[k] = from.slots[k];
    // Both checksums are computed last, over the bytes as they now stand.
    const auto* settings = reinterpret_cast<const uint8_t*>(&into.settings.block);
    into.settings.checksum.set(Checksum16(settings, sizeof(SettingsBlock)));
    const auto* maps = reinterpret_cast<const uint8_t*>(into.keyColours.maps);
    into.keyColours.checksum.set(Checksum16(maps, sizeof into.keyColours.maps));
}

// Names come in table order: mask 5, bits 0 and 2, gives "game mode, brightness". An empty mask
// gives an empty string.
std::string UnitNames(EditUnits units) {
    std::string names;
    for (std::size_t u = 0; u < Units().size(); ++u) {
        if (!(units & (EditUnits{1} << u))) continue;
        if (!names.empty()) names += ", ";
        names += Units()[u].name;
    }
    return names;
}

}  // namespace varkel
