/*
 * Builds, checksums and copies the profile record and the keyboard image, which share three areas
 * of raw bytes. Checksums nest: the settings, the colour maps and each slot block carry their own,
 * and the record checksum covers those too, so it has to be computed last. ResetRecord and
 * SealRecord both keep that order. In SealRecord the slots are the source and the slot blocks are
 * derived from them.
 */
#include "profiles/profile_record.h"

#include <cstring>
#include <string>

namespace varkel {

// The sum wraps at 16 bits. Bytes 01 02 give 0x8032 + 3 = 0x8035, and n = 0 gives 0x8032.
uint16_t Checksum16(const uint8_t* data, std::size_t n) {
    uint16_t sum = 0x8032;
    for (std::size_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + data[i]);
    return sum;
}

namespace {

// Callers pass the size of the part in front of the stored checksum, which keeps the checksum out
// of its own sum: 164 of the 166 settings bytes.
template <typename T>
uint16_t ChecksumOfPrefix(const T& value, std::size_t n) {
    return Checksum16(reinterpret_cast<const uint8_t*>(&value), n);
}

constexpr uint8_t kFactoryTail[14] = {0x0A, 0x00, 0x00, 0x00, 0x00, 0x26, 0x02,
                                      0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};

struct FactoryKey {
    uint8_t type;
    uint8_t code;
    uint16_t event;
};
constexpr FactoryKey kFactoryKeys[kProgrammableKeys] = {
    {7, 47, 0x1223},  // www Home
    {7, 64, 0x118A},  // Email
    {5, 22, 0x1183},  // Open player
    {7, 63, 0x1192},  // Calculator
};

}  // namespace

void SetDefaultColourList(ColourList& list) {
    static constexpr Rgb kDefault[7] = {{0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0xFF, 0x00, 0x00},
                                        {0xFF, 0xFF, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
                                        {0xFF, 0xFF, 0xFF}};
    for (int i = 0; i < 7; ++i) list[i] = kDefault[i];
}

SettingsBlock FactorySettingsBlock() {
    SettingsBlock s{};
    s.gameMode = 0;
    s.gameModeOptions = 0;
    s.brightness = 4;
    s.lightEnable = 1;
    s.activeLightSlot = 3;
    const uint8_t effects[kLightSlots] = {0, 8, 2, 5};
    std::memcpy(s.slotEffect, effects, sizeof effects);
    s.rolloverMode = 1;
    for (auto& p : s.effectParams) p = EffectParam{0, 3};
    for (auto& list : s.effectColours) SetDefaultColourList(list);
    s.twoColours[0] = Rgb{0xFF, 0x00, 0x00};
    s.twoColours[1] = Rgb{0xFF, 0x7F, 0x00};
    return s;
}

// `key` indexes the table directly, so it must be 0 to 3. The block starts zeroed, and eventCount
// matches the single event stored.
FunctionBlock FactoryFunctionBlock(int key) {
    FunctionBlock b{};
    const FactoryKey& f = kFactoryKeys[key];
    b.functionType = f.type;
    b.functionCode = f.code;
    b.repeat = 0;
    b.eventCount = 1;
    b.events[0].set(f.event);
    return b;
}

uint16_t RecordChecksum(const ProfileRecord& record) {
    return Checksum16(record.bytes(), offsetof(ProfileRecord, checksum));
}

void ResetRecord(ProfileRecord& record, int index) {
    std::memset(&record, 0, sizeof record);
    record.settings.block = FactorySettingsBlock();
    record.settings.checksum.set(ChecksumOfPrefix(record.settings, sizeof(SettingsBlock)));
    // The maps are still all zero from the memset, so this checksum comes out as 0x8032.
    record.keyColours.checksum.set(ChecksumOfPrefix(record.keyColours, sizeof record.keyColours.maps));
    for (int k = 0; k < kProgrammableKeys; ++k) {
        record.slotBlocks[k].block = FactoryFunctionBlock(k);
        record.slotBlocks[k].checksum.set(ChecksumOfPrefix(record.slotBlocks[k], sizeof(FunctionBlock)));
        record.slots[k].block = record.slotBlocks[k].block;
    }
    const std::string name = "Default" + std::to_string(index + 1);
    record.name.setText(std::u16string(name.begin(), name.end()));
    std::memcpy(record.reserved, kFactoryTail, sizeof kFactoryTail);
    record.repeatDelay.set(1);
    record.repeatSpeed.set(31);
    for (int s = 0; s < kLightSlots; ++s) {
        SetDefaultColourList(record.customColours[s]);
        record.customParams[s] = EffectParam{0, 0};
    }
    record.checksum.set(RecordChecksum(record));
}

void SealRecord(ProfileRecord& record) {
    record.settings.checksum.set(ChecksumOfPrefix(record.settings, sizeof(SettingsBlock)));
    record.keyColours.checksum.set(ChecksumOfPrefix(record.keyColours, sizeof record.keyColours.maps));
    for (int k = 0; k < kProgrammableKeys; ++k) {
        // The block must be in place before its checksum is taken; whatever the slot block held
        // before is lost.
        record.slotBlocks[k].block = record.slots[k].block;
        record.slotBlocks[k].checksum.set(ChecksumOfPrefix(record.slotBlocks[k], sizeof(FunctionBlock)));
    }
    record.checksum.set(RecordChecksum(record));
}

bool ImageChecksumsValid(const DeviceImage& image) {
    if (image.settings.checksum.get() != ChecksumOfPrefix(image.settings, sizeof(SettingsBlock))) return false;
    if (image.colours.checksum.get() != ChecksumOfPrefix(image.colours, sizeof image.colours.maps)) return false;
    for (const SlotBlock& slot : image.slots)
        if (slot.checksum.get() != ChecksumOfPrefix(slot, sizeof(FunctionBlock))) return false;
    return true;
}

// Brings the area checksums along but leaves the slots and the record checksum as they were. The
// caller must carry the blocks into the slots before SealRecord runs, or the old slots overwrite
// them.
void CopyImageToRecord(const DeviceImage& image, ProfileRecord& record) {
    std::memcpy(&record.settings, &image.settings, kSettingsAreaSize);
    std::memcpy(&record.keyColours, &image.colours, kColourAreaSize);
    std::memcpy(&record.slotBlocks, &image.slots, kSlotAreaSize);
}

// Reads the slot blocks, not the slots: an edit made in a slot shows up here once SealRecord has
// run.
void CopyRecordToImage(const ProfileRecord& record, DeviceImage& image) {
    std::memcpy(&image.settings, &record.settings, kSettingsAreaSize);
    std::memcpy(&image.colours, &record.keyColours, kColourAreaSize);
    std::memcpy(&image.slots, &record.slotBlocks, kSlotAreaSize);
}

// Comparing bytes works because the image has no padding: its size is exactly the sum of its
// areas. Checksums count here, unlike in DifferentUnits.
bool DeviceImage::operator==(const DeviceImage& o) const {
    return std::memcmp(this, &o, sizeof *this) == 0;
}

}  // namespace varkel
