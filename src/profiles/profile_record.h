// The profile record and the keyboard's memory image: one byte layout that is
// the in-memory model, the profile file and the source of what the keyboard
// stores.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "profiles/byte_fields.h"

namespace varkel {

constexpr int kProfileCount = 5;
constexpr int kProgrammableKeys = 4;  // P1 to P4
constexpr int kLightSlots = 4;
constexpr int kEffectCount = 11;
constexpr int kMaxEvents = 125;

// Checksum used by every device area, slot block, profile file and the macro
// file: 16-bit sum of all bytes starting at 0x8032.
uint16_t Checksum16(const uint8_t* data, std::size_t n);
inline uint16_t Checksum16(std::span<const uint8_t> bytes) { return Checksum16(bytes.data(), bytes.size()); }

struct EffectParam {
    uint8_t colourIndex;
    uint8_t speed;
};

using ColourList = Rgb[7];

// Index into SettingsBlock::effectColours of the effects that own a list.
constexpr int kEffectColourListEffects[6] = {0, 1, 2, 3, 6, 10};

struct SettingsBlock {
    uint8_t gameMode;
    uint8_t gameModeOptions;
    uint8_t brightness;
    uint8_t lightEnable;
    uint8_t activeLightSlot;
    uint8_t slotEffect[kLightSlots];
    uint8_t rolloverMode;
    EffectParam effectParams[kEffectCount];
    ColourList effectColours[6];  // effects 0, 1, 2, 3, 6, 10 in that order
    Rgb twoColours[2];            // effect 7
};

// Game mode option bits.
enum GameModeOption : uint8_t {
    kDisableShiftTab = 0x01,
    kDisableAltTab = 0x02,
    kDisableAltF4 = 0x04,
    kSwapWasdArrows = 0x40,
    kSwapMacroKeysF1F4 = 0x80,
};

struct SettingsArea {
    SettingsBlock block;
    U16LE checksum;
};

constexpr int kLedRows = 6;
constexpr int kLedColumns = 18;
constexpr int kPlaneSize = kLedRows * kLedColumns;  // 108
constexpr int kColourMapSize = 3 * kPlaneSize;      // 324
constexpr int kColourMapCount = 4;

// One per-key colour map: three planes of 6 rows by 18 columns.
struct KeyColourMap {
    uint8_t red[kPlaneSize];
    uint8_t green[kPlaneSize];
    uint8_t blue[kPlaneSize];
};

struct ColourArea {
    KeyColourMap maps[kColourMapCount];
    U16LE checksum;
};

// What the keyboard executes for one programmable key.
// Function types: the low 7 bits of FunctionBlock::functionType.
enum FunctionType : uint8_t {
    kTypeMouse = 0,
    kTypeMouseRepeat = 2,
    kTypeShortcut = 3,
    kTypeKeyRepeat = 4,
    kTypeMultimedia = 5,
    kTypeEditing = 6,
    kTypeWindow = 7,
    kTypeMacro = 8,
    kTypeSpecial = 9,
};

struct FunctionBlock {
    uint8_t functionType;  // low 7 bits: type; bit 7: macro loop flag
    uint8_t functionCode;
    uint8_t repeat;
    uint8_t eventCount;
    U16LE events[kMaxEvents];

    // The type without the loop flag.
    FunctionType type() const { return static_cast<FunctionType>(functionType & 0x7F); }
};

// The 41-byte header of a function record: the macro fields, zero for a key
// that holds no macro.
struct FunctionHeader {
    Utf16Field<16> name;
    uint8_t repeatCount;
    uint8_t delayMode;
    I32LE fixedDelay;
    uint8_t loopTimes;
    uint8_t loopUntilPress;
    uint8_t loopUntilRelease;
};

// One key assignment; also one record of the macro file.
struct FunctionRecord {
    FunctionHeader header;
    FunctionBlock block;
};

// Slot block k of the device's slot area.
struct SlotBlock {
    FunctionBlock block;
    U16LE checksum;
};

using PathField = Utf16Field<521>;

struct ProfileRecord {
    Utf16Field<21> name;
    PathField programPath;
    FunctionRecord slots[kProgrammableKeys];
    PathField launchPaths[kProgrammableKeys];
    PathField sendStrings[kProgrammableKeys];
    SlotBlock slotBlocks[kProgrammableKeys];
    SettingsArea settings;
    ColourArea keyColours;
    uint8_t reserved[14];
    I32LE repeatDelay;
    I32LE repeatSpeed;
    ColourList customColours[kLightSlots];
    EffectParam customParams[kLightSlots];
    U16LE checksum;

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

constexpr std::size_t kSettingsAreaSize = 166;
constexpr std::size_t kColourAreaSize = 1298;
constexpr std::size_t kSlotAreaSize = 1024;
constexpr uint16_t kSettingsAddress = 0x000;
constexpr uint16_t kColourAddress = 0x100;
constexpr uint16_t kSlotAddress = 0x900;

// What was last read from or written to the keyboard: one buffer per area.
struct DeviceImage {
    SettingsArea settings;
    ColourArea colours;
    SlotBlock slots[kProgrammableKeys];

    bool operator==(const DeviceImage& o) const;
};

uint16_t RecordChecksum(const ProfileRecord& record);
// Gives the record its factory contents for profile index `index` (0 to 4).
void ResetRecord(ProfileRecord& record, int index);
// Makes one record self-consistent: area checksums, slot blocks derived from
// the slots, record checksum.
void SealRecord(ProfileRecord& record);
bool ImageChecksumsValid(const DeviceImage& image);
void CopyImageToRecord(const DeviceImage& image, ProfileRecord& record);
void CopyRecordToImage(const ProfileRecord& record, DeviceImage& image);

// The factory settings block and function blocks, shared with the keyboard
// simulator, which starts from the same factory image.
SettingsBlock FactorySettingsBlock();
FunctionBlock FactoryFunctionBlock(int key);
void SetDefaultColourList(ColourList& list);

static_assert(sizeof(SettingsBlock) == 164);
static_assert(sizeof(SettingsArea) == kSettingsAreaSize);
static_assert(sizeof(ColourArea) == kColourAreaSize);
static_assert(sizeof(FunctionBlock) == 254);
static_assert(sizeof(FunctionHeader) == 41);
static_assert(sizeof(FunctionRecord) == 295);
static_assert(sizeof(SlotBlock) == 256);
static_assert(sizeof(ProfileRecord) == 13204);
static_assert(alignof(ProfileRecord) == 1);
static_assert(sizeof(DeviceImage) == kSettingsAreaSize + kColourAreaSize + kSlotAreaSize);

static_assert(offsetof(SettingsBlock, slotEffect) == 5);
static_assert(offsetof(SettingsBlock, rolloverMode) == 9);
static_assert(offsetof(SettingsBlock, effectParams) == 10);
static_assert(offsetof(SettingsBlock, effectColours) == 32);
static_assert(offsetof(SettingsBlock, twoColours) == 158);
static_assert(offsetof(FunctionHeader, repeatCount) == 32);
static_assert(offsetof(FunctionHeader, fixedDelay) == 34);
static_assert(offsetof(FunctionHeader, loopUntilRelease) == 40);
static_assert(offsetof(FunctionBlock, events) == 4);
static_assert(offsetof(ProfileRecord, programPath) == 42);
static_assert(offsetof(ProfileRecord, slots) == 1084);
static_assert(offsetof(ProfileRecord, launchPaths) == 2264);
static_assert(offsetof(ProfileRecord, sendStrings) == 6432);
static_assert(offsetof(ProfileRecord, slotBlocks) == 10600);
static_assert(offsetof(ProfileRecord, settings) == 11624);
static_assert(offsetof(ProfileRecord, keyColours) == 11790);
static_assert(offsetof(ProfileRecord, reserved) == 13088);
static_assert(offsetof(ProfileRecord, repeatDelay) == 13102);
static_assert(offsetof(ProfileRecord, repeatSpeed) == 13106);
static_assert(offsetof(ProfileRecord, customColours) == 13110);
static_assert(offsetof(ProfileRecord, customParams) == 13194);
static_assert(offsetof(ProfileRecord, checksum) == 13202);

}  // namespace varkel
