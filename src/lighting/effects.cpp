/*
 * Reads and changes the lighting data of a profile record by effect code. A constant table says
 * which codes have a palette or a speed, while paletteOf and effectParamPlace find where the
 * record keeps them. The getters and setters need both answers, so a code without the requested
 * item yields -1 or black, or leaves the record as it was. Customize keeps its palette and
 * parameters per lighting slot and so depends on a valid active slot. Key colours take a separate
 * path, through the key matrix into three colour planes.
 */
#include "lighting/effects.h"

#include <array>
#include <span>

namespace varkel {

namespace {

constexpr int kPaletteEntries = 7;

// clang-format off
constexpr std::array<EffectInfo, kEffectCount> kEffects = {{
    {"BacklightEffectFadeOut",    kPaletteEntries, true},
    {"BacklightEffectRipple",     kPaletteEntries, true},
    {"BacklightEffectColor",      kPaletteEntries, false},
    {"BacklightEffectBreath",     kPaletteEntries, true},
    {"BacklightEffectCycle",      0,               true},
    {"BacklightEffectWave",       0,               true},
    {"BacklightEffectScroll",     kPaletteEntries, true},
    {"BacklightEffectMono2Color", 2,               false},
    {"BacklightEffectUser1",      kPaletteEntries, false},
    {"BacklightEffectWaveColor",  0,               true},
    {"BacklightEffectCircle",     kPaletteEntries, true},
}};
// clang-format on

bool validEffect(int effect) { return effect >= 0 && effect < kEffectCount; }

// The slot number is data from the record and is used as an array index, so this test must come
// before slotEffect, customParams or customColours is indexed with it.
bool validLightSlot(const ProfileRecord& record) { return record.settings.block.activeLightSlot < kLightSlots; }

// The palette of an effect; empty when it has none (or, for Customize, when
// the active slot is not valid).
std::span<const Rgb> paletteOf(const ProfileRecord& record, int effect) {
    const SettingsBlock& s = record.settings.block;
    // effectColours is packed without gaps for the codes that have no entry there: codes 0 to 3
    // use entries 0 to 3, code 6 uses entry 4 and code 10 entry 5.
    switch (effect) {
        case 0: return s.effectColours[0];
        case 1: return s.effectColours[1];
        case 2: return s.effectColours[2];
        case 3: return s.effectColours[3];
        case 6: return s.effectColours[4];
        case 10: return s.effectColours[5];
        case kEffectTwoColour: return s.twoColours;
        case kEffectCustomize:
            if (!validLightSlot(record)) return {};
            return record.customColours[s.activeLightSlot];
        default: return {};
    }
}

std::span<Rgb> paletteOf(ProfileRecord& record, int effect) {
    // The cast to const selects the other overload; without it this function would call itself
    // without end. The const_cast then only restores the write access the caller's record already
    // had.
    const std::span<const Rgb> p = paletteOf(static_cast<const ProfileRecord&>(record), effect);
    return {const_cast<Rgb*>(p.data()), p.size()};
}

bool hasPalette(int effect) { return validEffect(effect) && kEffects[static_cast<std::size_t>(effect)].paletteSize > 0; }
bool hasSpeed(int effect) { return validEffect(effect) && kEffects[static_cast<std::size_t>(effect)].hasSpeed; }

// The lighting byte the keyboard takes as "settings were changed".
void markLightingChanged(ProfileRecord& record) { record.settings.block.lightEnable = 1; }

}  // namespace

std::optional<EffectInfo> effectInfo(int effect) {
    if (!validEffect(effect)) return std::nullopt;
    return kEffects[static_cast<std::size_t>(effect)];
}

ActiveEffect activeEffect(const ProfileRecord& record) {
    if (!validLightSlot(record)) return {};
    const int slot = record.settings.block.activeLightSlot;
    // The effect code is passed on as stored: valid() speaks for the slot alone. A code above 10
    // is turned away later, by validEffect and by the default case of paletteOf.
    return ActiveEffect{slot, record.settings.block.slotEffect[slot]};
}

const EffectParam* effectParamPlace(const ProfileRecord& record, int effect) {
    if (!validEffect(effect)) return nullptr;
    // Customize must be caught before the general entry below, because its parameters belong to
    // the active slot and not to the effect code.
    if (effect == kEffectCustomize) {
        if (!validLightSlot(record)) return nullptr;
        return &record.customParams[record.settings.block.activeLightSlot];
    }
    return &record.settings.block.effectParams[effect];
}

EffectParam* effectParamPlace(ProfileRecord& record, int effect) {
    return const_cast<EffectParam*>(effectParamPlace(static_cast<const ProfileRecord&>(record), effect));
}

int speedOf(const ProfileRecord& record, int effect) {
    const EffectParam* param = effectParamPlace(record, effect);
    // Having parameters does not mean having a speed: effect 2 has an entry in effectParams, yet
    // the table gives it no speed, so the result is -1.
    return param && hasSpeed(effect) ? param->speed : -1;
}

void setSpeed(ProfileRecord& record, int effect, int speed) {
    EffectParam* param = effectParamPlace(record, effect);
    if (!param || !hasSpeed(effect)) return;
    // Only the low byte is kept, so callers must pass 0 to 255.
    param->speed = static_cast<uint8_t>(speed);
    markLightingChanged(record);
}

int colourIndexOf(const ProfileRecord& record, int effect) {
    const EffectParam* param = effectParamPlace(record, effect);
    return param && hasPalette(effect) ? param->colourIndex : -1;
}

void setColourIndex(ProfileRecord& record, int effect, int index) {
    EffectParam* param = effectParamPlace(record, effect);
    if (!param || !hasPalette(effect)) return;
    // Unlike setSpeed and setBrightness, this leaves lightEnable alone.
    param->colourIndex = static_cast<uint8_t>(index);
}

uint32_t paletteColour(const ProfileRecord& record, int effect, int index) {
    // The lookup can itself answer -1, for an effect without a palette or parameters; the range
    // test below then returns black.
    if (index == -1) index = colourIndexOf(record, effect);
    const std::span<const Rgb> palette = paletteOf(record, effect);
    // A colour index read from a file or the keyboard may point past the
    // palette; it shows black rather than the bytes that follow the list.
    if (index < 0 || static_cast<std::size_t>(index) >= palette.size()) return 0;
    return storedToPacked(palette[static_cast<std::size_t>(index)]);
}

void setSelectedColour(ProfileRecord& record, int effect, uint32_t packed) {
    const int index = colourIndexOf(record, effect);
    const std::span<Rgb> palette = paletteOf(record, effect);
    // Stops both a missing palette, where the index is -1, and a stored index past the end, which
    // would otherwise overwrite the bytes after the list.
    if (index < 0 || static_cast<std::size_t>(index) >= palette.size()) return;
    palette[static_cast<std::size_t>(index)] = packedToStored(packed);
}

int brightnessOf(const ProfileRecord& record) { return record.settings.block.brightness; }

void setBrightness(ProfileRecord& record, int brightness) {
    record.settings.block.brightness = static_cast<uint8_t>(brightness);
    markLightingChanged(record);
}

Rgb packedToStored(uint32_t packed) { return Rgb::fromPacked(packed); }

uint32_t storedToPacked(Rgb stored) { return stored.packed(); }

std::optional<uint32_t> keyColour(const ProfileRecord& record, const KeyMatrix& matrix, int map, int key) {
    if (map < 0 || map >= kColourMapCount) return std::nullopt;
    // One offset serves all three planes of a map; a negative one means the key has no place, so
    // it must be tested before any plane is indexed.
    const int offset = matrix.keyColourOffset(key);
    if (offset < 0) return std::nullopt;
    const KeyColourMap& m = record.keyColours.maps[map];
    return storedToPacked(Rgb{m.red[offset], m.green[offset], m.blue[offset]});
}

bool setKeyColour(ProfileRecord& record, const KeyMatrix& matrix, int map, int key, uint32_t packed) {
    if (map < 0 || map >= kColourMapCount) return false;
    const int offset = matrix.keyColourOffset(key);
    if (offset < 0) return false;
    const Rgb c = packedToStored(packed);
    KeyColourMap& m = record.keyColours.maps[map];
    m.red[offset] = c.r;
    m.green[offset] = c.g;
    m.blue[offset] = c.b;
    return true;
}

}  // namespace varkel
