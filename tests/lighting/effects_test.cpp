/*
 * Checks how lighting settings are read from and written to a profile record. The active slot
 * picks the running effect, and the effect number picks its colour index, speed and palette,
 * except that effect 8 takes them from data kept per slot. Key colours go through a KeyMatrix to a
 * place in one of four colour maps. Most tests plant raw bytes at fixed offsets, copy the record,
 * call a setter and list the bytes that changed, so a write to a wrong place shows up as well as a
 * missing one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lighting/effects.h"
#include "profiles/profile_record.h"

using namespace varkel;

namespace {

constexpr std::size_t kBlock = 11624;         // settings block in the record
constexpr std::size_t kColourMaps = 11790;    // first colour map in the record

// Byte 4 of the settings block is the active slot and the bytes from 5 on hold one effect per
// slot. The two-byte entry of an effect starts at 10 + 2 * effect, colour index first and speed
// second: effect 4 has bytes 18 and 19.
struct EffectsTest : ::testing::Test {
    ProfileRecord record;
    void SetUp() override { ResetRecord(record, 0); }

    // The offset counts from the start of the record and is not checked, so it must be below the
    // record's size.
    uint8_t& at(std::size_t offset) { return record.bytes()[offset]; }
    // Makes the slot active and gives it the effect; the slot must be 0 to 3. The effects of the
    // other slots stay as they were.
    void runEffect(int slot, int effect) {
        at(kBlock + 4) = static_cast<uint8_t>(slot);
        at(kBlock + 5 + slot) = static_cast<uint8_t>(effect);
    }
    // Offsets of all bytes that differ from `before`.
    std::vector<std::size_t> changedSince(const ProfileRecord& before) const {
        // Offsets are collected in ascending order, and the expected lists must be written in the
        // same order.
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < sizeof record; ++i)
            if (record.bytes()[i] != before.bytes()[i]) changed.push_back(i);
        return changed;
    }
};

}  // namespace

TEST_F(EffectsTest, ActiveEffectFollowsTheActiveSlot) {
    runEffect(2, 10);
    EXPECT_EQ(activeEffect(record).slot, 2);
    EXPECT_EQ(activeEffect(record).effect, 10);
    at(kBlock + 4) = 4;  // no valid slot
    EXPECT_FALSE(activeEffect(record).valid());
    EXPECT_EQ(activeEffect(record).effect, -1);
}

TEST_F(EffectsTest, CycleHasSpeedButNoPalette) {
    runEffect(0, 4);
    at(kBlock + 18) = 5;  // colour index of effect 4, unused
    at(kBlock + 19) = 2;
    // Cleared so that the write of lightEnable by setSpeed appears among the changed bytes below.
    at(kBlock + 3) = 0;   // lightEnable
    EXPECT_EQ(speedOf(record, 4), 2);
    EXPECT_EQ(colourIndexOf(record, 4), -1);
    for (int i = -1; i < 7; ++i) EXPECT_EQ(paletteColour(record, 4, i), 0u) << i;

    // Copied after the bytes above are planted, so that the comparisons show only what the setters
    // do.
    const ProfileRecord before = record;
    setColourIndex(record, 4, 1);
    setSelectedColour(record, 4, 0x123456);
    EXPECT_TRUE(changedSince(before).empty());

    setSpeed(record, 4, 1);
    EXPECT_EQ(changedSince(before), (std::vector<std::size_t>{kBlock + 3, kBlock + 19}));
    EXPECT_EQ(at(kBlock + 19), 1);
    EXPECT_EQ(at(kBlock + 3), 1);  // lightEnable
}

TEST_F(EffectsTest, TwoColourUsesItsOwnPairAndHasNoSpeed) {
    runEffect(1, 7);
    EXPECT_EQ(speedOf(record, 7), -1);
    at(kBlock + 24) = 1;
    EXPECT_EQ(colourIndexOf(record, 7), 1);
    const uint8_t pair[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // Two colours of three bytes each, red first: 11 22 33 reads as 0x332211.
    std::memcpy(&at(kBlock + 158), pair, sizeof pair);
    EXPECT_EQ(paletteColour(record, 7, 0), 0x332211u);
    EXPECT_EQ(paletteColour(record, 7, 1), 0x665544u);
    EXPECT_EQ(paletteColour(record, 7), 0x665544u);  // the selected entry

    const ProfileRecord before = record;
    // The selected index is 1, so the second colour is written, at 158 + 3 = 161.
    setSelectedColour(record, 7, 0x00CCBBAA);
    EXPECT_EQ(changedSince(before), (std::vector<std::size_t>{kBlock + 161, kBlock + 162, kBlock + 163}));
    EXPECT_EQ(at(kBlock + 161), 0xAA);
    EXPECT_EQ(at(kBlock + 163), 0xCC);

    setSpeed(record, 7, 3);  // no speed: nothing changes, not even lightEnable
    // The copy dates from before setSelectedColour, so the three bytes are still that colour and
    // setSpeed has added none.
    EXPECT_EQ(changedSince(before).size(), 3u);
}

TEST_F(EffectsTest, CustomizeUsesTheParametersAndPaletteOfTheActiveSlot) {
    runEffect(2, 8);
    at(13198) = 4;  // customParams[2].colourIndex
    at(13155) = 0x01;
    at(13156) = 0x02;
    at(13157) = 0x03;  // customColours[2][1]
    EXPECT_EQ(colourIndexOf(record, 8), 4);
    EXPECT_EQ(speedOf(record, 8), -1);
    EXPECT_EQ(paletteColour(record, 8, 1), 0x030201u);

    // The settings block's entry of effect 8 takes no part.
    at(kBlock + 26) = 6;
    EXPECT_EQ(colourIndexOf(record, 8), 4);

    ProfileRecord before = record;
    setColourIndex(record, 8, 1);
    EXPECT_EQ(changedSince(before), std::vector<std::size_t>{13198});
    // The copy is renewed so that the index byte just written is not counted. Index 1 is now
    // selected, which is why the colour lands on the bytes of customColours[2][1].
    before = record;
    setSelectedColour(record, 8, 0x00ABCDEF);
    EXPECT_EQ(changedSince(before), (std::vector<std::size_t>{13155, 13156, 13157}));
    EXPECT_EQ(at(13155), 0xEF);
    EXPECT_EQ(at(13157), 0xAB);
    EXPECT_EQ(paletteColour(record, 8), 0x00ABCDEFu);

    EXPECT_EQ(effectParamPlace(record, 8), &record.customParams[2]);
    EXPECT_EQ(effectParamPlace(record, 3), &record.settings.block.effectParams[3]);
    // Effects are numbered 0 to 10; 11 has no entry.
    EXPECT_EQ(effectParamPlace(record, 11), nullptr);
}

TEST_F(EffectsTest, ChangingTheActiveSlotChangesWhatTheScreensShow) {
    runEffect(0, 8);
    runEffect(1, 5);
    // runEffect leaves slot 1 active, so slot 0 is chosen again here. Only this byte changes
    // between the two readings, as each slot remembers its own effect.
    at(kBlock + 4) = 0;
    EXPECT_EQ(colourIndexOf(record, activeEffect(record).effect), 0);
    at(kBlock + 4) = 1;
    EXPECT_EQ(colourIndexOf(record, activeEffect(record).effect), -1);
    EXPECT_EQ(speedOf(record, activeEffect(record).effect), 3);
}

TEST_F(EffectsTest, SlotOrIndexOutsideTheirRangeTouchNothing) {
    runEffect(0, 8);
    at(kBlock + 4) = 4;  // Customize without a valid slot
    EXPECT_EQ(effectParamPlace(record, 8), nullptr);
    EXPECT_EQ(colourIndexOf(record, 8), -1);
    EXPECT_EQ(paletteColour(record, 8, 0), 0u);

    // A colour index past the palette (from a file or the keyboard).
    at(kBlock + 4) = 3;
    // Without a range check these indices would reach foreign bytes: colour 7 of effect 10 would
    // start at 137 + 7 * 3 = 158, which is the first colour of effect 7.
    at(kBlock + 24) = 2;           // effect 7 has two colours
    at(kBlock + 10 + 2 * 10) = 7;  // effect 10 has seven
    at(13200) = 200;               // customParams[3]
    const ProfileRecord before = record;
    for (int effect : {7, 10, 8}) {
        EXPECT_EQ(paletteColour(record, effect), 0u) << effect;
        setSelectedColour(record, effect, 0xFFFFFF);
    }
    EXPECT_EQ(paletteColour(record, 10, 7), 0u);
    EXPECT_EQ(paletteColour(record, 12, 0), 0u);
    setSpeed(record, 11, 1);
    setColourIndex(record, -1, 1);
    EXPECT_TRUE(changedSince(before).empty());
}

TEST_F(EffectsTest, PalettesOfTheSettingsBlock) {
    // Each palette has seven colours of three bytes, 21 in all, so each starts 21 after the one
    // before.
    const std::pair<int, std::size_t> places[] = {{0, 32}, {1, 53}, {2, 74}, {3, 95}, {6, 116}, {10, 137}};
    for (const auto& [effect, place] : places) {
        // Colour 6 is the last of the palette, 18 bytes in. Its blue byte holds the effect number,
        // so reading another effect's palette would give a different colour: effect 10 must give
        // 0x0A2010.
        at(kBlock + place + 3 * 6) = 0x10;
        at(kBlock + place + 3 * 6 + 1) = 0x20;
        at(kBlock + place + 3 * 6 + 2) = static_cast<uint8_t>(effect);
        EXPECT_EQ(paletteColour(record, effect, 6), 0x00002010u | (static_cast<uint32_t>(effect) << 16)) << effect;
        EXPECT_EQ(speedOf(record, effect), effect == 2 ? -1 : 3) << effect;
    }
}

TEST_F(EffectsTest, BrightnessIsStoredAsGivenAndMarksTheLighting) {
    // Both bytes start at 0, so the values found afterwards can only come from setBrightness.
    at(kBlock + 2) = 0;
    at(kBlock + 3) = 0;
    EXPECT_EQ(brightnessOf(record), 0);
    setBrightness(record, 2);
    EXPECT_EQ(at(kBlock + 2), 2);
    EXPECT_EQ(at(kBlock + 3), 1);
}

TEST(ColourValues, PackedIsRedInTheLowByte) {
    const Rgb stored = packedToStored(0x00FF7F00);
    EXPECT_EQ(stored, (Rgb{0x00, 0x7F, 0xFF}));
    EXPECT_EQ(storedToPacked(Rgb{0xFF, 0x7F, 0x00}), 0x00007FFFu);
    EXPECT_EQ(packedToStored(0xAB010203), (Rgb{0x03, 0x02, 0x01}));  // top byte ignored
    // Tries the edges of a byte's range in each of the three components, with the top byte left at
    // 0 because it would not survive the round trip.
    for (uint32_t v : {0u, 1u, 0x7Fu, 0x80u, 0xFEu, 0xFFu})
        for (int shift : {0, 8, 16}) EXPECT_EQ(storedToPacked(packedToStored(v << shift)), v << shift);
}

TEST_F(EffectsTest, KeyColoursGoToTheKeysPlaceInEachPlane) {
    KeyMatrix matrix;
    matrix.setLedSize(6, 18);
    matrix.keyToLed[40] = 0x11 + 1;  // code 0x11: row 1, column 2 -> place 20

    const ProfileRecord before = record;
    ASSERT_TRUE(setKeyColour(record, matrix, 2, 40, 0x00332211));
    // A map is three planes of 6 * 18 = 108 bytes, red, green and blue, 324 in all. Map 2 starts
    // at 11790 + 648 = 12438, so place 20 is at 12458, 12566 and 12674.
    const std::size_t map2 = kColourMaps + 2 * 324;
    EXPECT_EQ(changedSince(before), (std::vector<std::size_t>{map2 + 20, map2 + 108 + 20, map2 + 216 + 20}));
    EXPECT_EQ(at(map2 + 20), 0x11);
    EXPECT_EQ(at(map2 + 108 + 20), 0x22);
    EXPECT_EQ(at(map2 + 216 + 20), 0x33);
    EXPECT_EQ(keyColour(record, matrix, 2, 40), 0x00332211u);
    EXPECT_EQ(keyColour(record, matrix, 1, 40), 0u);

    EXPECT_FALSE(keyColour(record, matrix, 4, 40).has_value());
    EXPECT_FALSE(setKeyColour(record, matrix, -1, 40, 1));
    EXPECT_FALSE(keyColour(record, matrix, 2, 41).has_value());  // absent key
}

TEST_F(EffectsTest, ClearedMatrixMakesKeyColoursNoOps) {
    KeyMatrix matrix;
    // The size is set but no key has an entry, so each key is absent although the matrix is not
    // empty.
    matrix.setLedSize(6, 18);
    const ProfileRecord before = record;
    for (int key = 0; key < kKeyCount; ++key)
        for (int map = 0; map < 4; ++map) {
            EXPECT_FALSE(setKeyColour(record, matrix, map, key, 0xFFFFFF));
            EXPECT_FALSE(keyColour(record, matrix, map, key).has_value());
        }
    EXPECT_TRUE(changedSince(before).empty());
}

TEST_F(EffectsTest, NoLedCodeWritesOutsideItsMap) {
    KeyMatrix matrix;
    matrix.setLedSize(8, 32);  // codes may name rows 6, 7 and columns 18 to 31
    for (int code = 0; code < 256; ++code) {
        for (int map = 0; map < 4; ++map) {
            // A fresh copy for each code and map keeps the bytes of earlier writes out of the
            // comparison.
            ProfileRecord r = record;
            // Code 255 wraps to entry 0, an absent key, and code 254 becomes entry 0xFF, which is
            // refused.
            matrix.keyToLed[5] = static_cast<uint8_t>(code + 1);
            const ProfileRecord before = r;
            const bool written = setKeyColour(r, matrix, map, 5, 0x00FFFFFF);
            const int row = code & 7;
            const int column = code >> 3;
            // Works out the expected answer from the bits alone, without calling decodeLedCode, so
            // a mistake there cannot hide itself.
            const bool inside = code < 254 && row < 6 && column < 18;
            EXPECT_EQ(written, inside) << code;
            std::vector<std::size_t> changed;
            for (std::size_t i = 0; i < sizeof r; ++i)
                if (r.bytes()[i] != before.bytes()[i]) changed.push_back(i);
            if (inside) {
                // The furthest write is map 3, row 5, column 17: 11790 + 972 + 107 = 12869, with
                // its blue byte at 13085, the last byte of the four maps.
                const std::size_t place = kColourMaps + 324 * map + row * 18 + column;
                EXPECT_EQ(changed, (std::vector<std::size_t>{place, place + 108, place + 216})) << code;
            } else {
                EXPECT_TRUE(changed.empty()) << code;
            }
        }
    }
}
