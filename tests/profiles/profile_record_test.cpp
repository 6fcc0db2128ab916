/*
 * Pins the byte layout of a profile record and of the device image made from it, so that a change
 * to a struct cannot silently shift what is stored or sent. Factory records are read back through
 * raw offsets instead of fields, and the expected area checksums are computed anew from the bytes
 * they cover. Further tests check that applying a set brings derived blocks and checksums up to
 * date, and that damage to an image area is detected.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "profiles/profile_record.h"
#include "profiles/profile_set.h"

using namespace varkel;

namespace {

const uint8_t* At(const ProfileRecord& r, std::size_t offset) { return r.bytes() + offset; }
// Reads low byte first, whatever the host's byte order: bytes 0x23, 0x12 give 0x1223.
uint16_t U16At(const ProfileRecord& r, std::size_t offset) { return At(r, offset)[0] | (At(r, offset)[1] << 8); }

}  // namespace

TEST(Checksum16, SumsBytesFrom0x8032) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // 97 + 98 + 99 is 0x126, and 0x8032 + 0x126 is 0x8158.
    EXPECT_EQ(Checksum16(abc, 3), 0x8158);
    // The array is all zeros, so the start value comes back unchanged.
    const uint8_t ff[300] = {};
    EXPECT_EQ(Checksum16(ff, 300), 0x8032);
    uint8_t wrap[257];
    std::memset(wrap, 0xFF, sizeof wrap);  // 257 * 255 + 0x8032 wraps past 16 bits
    // 257 * 255 is 0xFFFF; the full sum 0x18031 is cut to 0x8031.
    EXPECT_EQ(Checksum16(wrap, sizeof wrap), static_cast<uint16_t>(0x8032 + 257 * 255));
}

TEST(FactoryRecord, BytesAtTheDocumentedOffsets) {
    ProfileRecord r;
    ResetRecord(r, 0);

    // Name "Default1" as UTF-16LE, then zeros.
    const char16_t* name = u"Default1";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(U16At(r, 2 * i), name[i]);
    EXPECT_EQ(U16At(r, 16), 0);

    // Settings block at 11624.
    const uint8_t settingsHead[] = {0, 0, 4, 1, 3, 0, 8, 2, 5, 1, 0, 3};
    EXPECT_EQ(0, std::memcmp(At(r, 11624), settingsHead, sizeof settingsHead));
    const uint8_t defaultList[21] = {0, 0, 255, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255};
    // Six lists of 21 bytes fill offsets 32 to 157 of the block, right up to the six bytes checked
    // next.
    for (int list = 0; list < 6; ++list)
        EXPECT_EQ(0, std::memcmp(At(r, 11624 + 32 + 21 * list), defaultList, 21)) << list;
    const uint8_t two[] = {0xFF, 0, 0, 0xFF, 0x7F, 0};
    EXPECT_EQ(0, std::memcmp(At(r, 11624 + 158), two, 6));
    EXPECT_EQ(U16At(r, 11624 + 164), Checksum16(At(r, 11624), 164));

    // Colour maps all black, with their checksum.
    EXPECT_EQ(U16At(r, 11790 + 1296), Checksum16(At(r, 11790), 1296));

    // Slot blocks and the copies in the slots.
    const struct { uint8_t type, code; uint16_t event; } keys[] = {
        {7, 47, 0x1223}, {7, 64, 0x118A}, {5, 22, 0x1183}, {7, 63, 0x1192}};
    for (int k = 0; k < 4; ++k) {
        // Each block takes 256 bytes, 254 of data and a two-byte checksum, so the four end at
        // 11624, where the settings start.
        const std::size_t block = 10600 + 256 * k;
        EXPECT_EQ(*At(r, block), keys[k].type);
        EXPECT_EQ(*At(r, block + 1), keys[k].code);
        EXPECT_EQ(*At(r, block + 2), 0);
        EXPECT_EQ(*At(r, block + 3), 1);
        EXPECT_EQ(U16At(r, block + 4), keys[k].event);
        EXPECT_EQ(U16At(r, block + 254), Checksum16(At(r, block), 254));
        // A slot is 295 bytes: 41 that are zero in a factory record, then the same 254 bytes as
        // its slot block, without a checksum.
        EXPECT_EQ(0, std::memcmp(At(r, 1084 + 295 * k + 41), At(r, block), 254));
        for (int i = 0; i < 41; ++i) EXPECT_EQ(*At(r, 1084 + 295 * k + i), 0);
    }

    const uint8_t tail[] = {0x0A, 0, 0, 0, 0, 0x26, 2, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 31, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(At(r, 13088), tail, sizeof tail));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(0, std::memcmp(At(r, 13110 + 21 * s), defaultList, 21));
    for (int i = 13194; i < 13202; ++i) EXPECT_EQ(*At(r, i), 0);
    // The record checksum sums everything ahead of itself, area checksums included, so those have
    // to be final first.
    EXPECT_EQ(U16At(r, 13202), Checksum16(r.bytes(), 13202));
}

TEST(FactoryRecord, ProfilesDifferOnlyInNameAndChecksum) {
    ProfileRecord a, c;
    ResetRecord(a, 0);
    ResetRecord(c, 2);
    for (std::size_t i = 0; i < sizeof a; ++i) {
        // Byte 14 is the low half of the eighth name unit: '1' for index 0, '3' for index 2.
        const bool nameDigit = i == 14;
        const bool checksum = i >= 13202;
        if (!nameDigit && !checksum) {
            ASSERT_EQ(a.bytes()[i], c.bytes()[i]) << i;
        }
    }
    EXPECT_EQ(c.name.text(), u"Default3");
}

TEST(ProfileName, KeepsTwentyUnitsAndTheTerminator) {
    ProfileRecord r;
    ResetRecord(r, 0);
    // 25 letters for a field of 21 units: the first 20 stay and the last unit, at byte 40, remains
    // the terminator.
    r.name.setText(u"ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(r.name.text(), u"ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(U16At(r, 40), 0);
    r.name.setText(u"12345678901234567890");
    EXPECT_EQ(r.name.text().size(), 20u);
    EXPECT_EQ(U16At(r, 40), 0);
}

TEST(ProfileSet, ApplySealsEveryProfileDerivingSlotBlocksAndChecksums) {
    ProfileSet set;
    set.ChangeAsLoaded(1, [&](ProfileRecord& r) {
        r.slots[2].block.functionType = 8;
        r.slots[2].block.events[5].set(0xC014);
        r.settings.block.brightness = 2;
        r.keyColours.maps[0].red[7] = 200;
    });
    // Taken before Apply and read after it, so stored records must stay at the same address.
    const ProfileRecord& r = set.stored(1);
    set.Apply();
    for (int index = 0; index < kProfileCount; ++index) {
        const ProfileRecord& p = set.stored(index);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(0, std::memcmp(&p.slotBlocks[k].block, &p.slots[k].block, 254));
            EXPECT_EQ(p.slotBlocks[k].checksum.get(), Checksum16(reinterpret_cast<const uint8_t*>(&p.slotBlocks[k]), 254));
        }
        EXPECT_EQ(p.checksum.get(), RecordChecksum(p));
    }
    DeviceImage image;
    CopyRecordToImage(r, image);
    EXPECT_TRUE(ImageChecksumsValid(image));
}

TEST(DeviceImage, EachAreaChecksumIsTested) {
    ProfileSet set;
    for (int area = 0; area < 6; ++area) {
        DeviceImage image;
        CopyRecordToImage(set.profile(0), image);
        ASSERT_TRUE(ImageChecksumsValid(image));
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&image);
        // One offset inside the summed bytes of each area: settings from 0, colours from 166, then
        // four slot blocks of 256 bytes from 1464. The fifth, 2229, is the last byte before its
        // block's checksum.
        const std::size_t offsets[] = {0, 166 + 5, 166 + 1298 + 1, 166 + 1298 + 256 + 9, 166 + 1298 + 512 + 253,
                                       166 + 1298 + 768 + 2};
        bytes[offsets[area]] ^= 0x10;
        EXPECT_FALSE(ImageChecksumsValid(image)) << area;
    }
}

TEST(ProfileSet, SelectionFromSettingIsClamped) {
    ProfileSet set;
    // Values outside 0 to 4 go to 0, not to the nearest end: 5 gives 0, not 4. The list ends with
    // 4 because the checks after the loop expect that selection.
    for (const auto& [setting, expected] : std::initializer_list<std::pair<int, int>>{{3, 3}, {5, 0}, {-1, 0}, {4, 4}}) {
        set.SelectFromSetting(setting);
        EXPECT_EQ(set.currentProfile(), expected);
        EXPECT_EQ(set.homeProfile(), expected);
        EXPECT_EQ(set.editedProfile(), expected);
    }
    EXPECT_FALSE(set.ShowProfile(7));  // beyond the five: nothing
    EXPECT_EQ(set.editedProfile(), 4);
    EXPECT_EQ(set.profile(4).name.text(), u"Default5");
}
