// The backlight effects of a profile: which effect the active lighting slot
// runs, where each effect keeps its colour index, speed and palette, and the
// colour of each key in the per-key colour maps. Everything here reads and
// writes the record handed in, normally the edited profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "keys/key_table.h"
#include "profiles/profile_record.h"

namespace varkel {

constexpr int kEffectCustomize = 8;
constexpr int kEffectTwoColour = 7;
constexpr int kEffectCaptionRow = 125;  // language row of effect 0's caption

// What the screens offer for brightness and speed.
constexpr int kMinBrightness = 1;
constexpr int kMaxBrightness = 4;
constexpr int kMaxSpeed = 3;

// Fixed facts of one effect code.
struct EffectInfo {
    std::string_view menuEntry;  // name of its entry in the effect menu
    int paletteSize;             // 0 for effects without a palette
    bool hasSpeed;
};

// Facts of effect `effect`; nullopt for a code outside 0 to 10.
std::optional<EffectInfo> effectInfo(int effect);
// Language row of the effect's caption (125 + code).
constexpr int effectCaptionRow(int effect) { return kEffectCaptionRow + effect; }

// The active lighting slot and its effect. A slot of 4 or more is no valid
// slot: slot and effect are then -1 and the screens show nothing.
struct ActiveEffect {
    int slot = -1;
    int effect = -1;
    bool valid() const { return slot >= 0; }
};
ActiveEffect activeEffect(const ProfileRecord& record);

// The colour index and speed of `effect`: an entry of the settings block,
// or for the Customize effect the parameters of the active lighting slot.
// nullptr for a code above 10 and for Customize without a valid slot.
EffectParam* effectParamPlace(ProfileRecord& record, int effect);
const EffectParam* effectParamPlace(const ProfileRecord& record, int effect);

// Speed of `effect`, or -1 when it has no speed (2, 7, 8) or no parameters.
int speedOf(const ProfileRecord& record, int effect);
// Stores the speed and marks the lighting as changed; nothing for effects
// without a speed.
void setSpeed(ProfileRecord& record, int effect, int speed);

// Selected palette entry of `effect`, or -1 when it has no palette (4, 5, 9)
// or no parameters.
int colourIndexOf(const ProfileRecord& record, int effect);
// Stores the index unchanged; nothing for effects without a palette.
void setColourIndex(ProfileRecord& record, int effect, int index);

// Palette entry `index` of `effect` as a packed colour; -1 means the
// selected entry. Black when the effect has no palette or the entry lies
// outside its palette.
uint32_t paletteColour(const ProfileRecord& record, int effect, int index = -1);
// Stores a packed colour into the selected palette entry of `effect`;
// nothing when it has no palette or the selection lies outside it.
void setSelectedColour(ProfileRecord& record, int effect, uint32_t packed);

// Brightness byte of the profile, as stored (0 stays 0).
int brightnessOf(const ProfileRecord& record);
// Stores the brightness and marks the lighting as changed.
void setBrightness(ProfileRecord& record, int brightness);

// Whether a change of the colour index or palette of `effect` lies in the
// settings area that a live preview sends. The Customize palette lives
// outside it; only the key colours painted with it reach the keyboard.
constexpr bool paletteInSettingsArea(int effect) { return effect != kEffectCustomize; }

// A packed colour is 0x00BBGGRR; a stored colour is the bytes R, G, B.
Rgb packedToStored(uint32_t packed);
uint32_t storedToPacked(Rgb stored);

// Colour of key `key` in colour map `map` (0 to 3) as a packed colour;
// nullopt when the map or the key has no place (absent key, LED outside the
// 6 by 18 a map holds).
std::optional<uint32_t> keyColour(const ProfileRecord& record, const KeyMatrix& matrix, int map, int key);
// Writes the colour of a key into its three plane bytes of map `map`;
// false, with nothing written, when the key has no place.
bool setKeyColour(ProfileRecord& record, const KeyMatrix& matrix, int map, int key, uint32_t packed);

}  // namespace varkel
