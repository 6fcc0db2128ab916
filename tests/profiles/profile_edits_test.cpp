// What an edit records as the user's, and what a re-read may take.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "profiles/profile_edits.h"
#include "profiles/profile_set.h"

namespace varkel {
namespace {

TEST(ProfileEdits, AnEditRecordsExactlyTheUnitsItChangedInTheProfileItChanged) {
    struct Case {
        std::function<void(ProfileRecord&)> change;
        std::string units;
    };
    const Case cases[] = {
        {[](ProfileRecord& r) { r.settings.block.brightness = 1; }, "brightness"},
        {[](ProfileRecord& r) { r.settings.block.slotEffect[3] = 9; }, "effect of lighting slot 4"},
        {[](ProfileRecord& r) { r.settings.block.effectParams[3].speed = 0; }, "effect 3 parameters"},
        {[](ProfileRecord& r) { r.settings.block.effectColours[5][6].b = 1; }, "effect 10 colours"},
        {[](ProfileRecord& r) { r.settings.block.twoColours[1].b = 9; }, "two colours"},
        {[](ProfileRecord& r) { r.keyColours.maps[3].blue[107] = 7; }, "key colour map 4"},
        {[](ProfileRecord& r) { r.slots[2].block.eventCount = 0; }, "P3"},
        {[](ProfileRecord& r) {
             r.settings.block.gameMode = 1;
             r.slots[0].block.repeat = 4;
         },
         "game mode, P1"},
        // Fields the keyboard never holds, and the slot blocks, which are
        // derived from the slots when the profile is written.
        {[](ProfileRecord& r) { r.repeatDelay.set(3); }, ""},
        {[](ProfileRecord& r) { r.slotBlocks[1].block.repeat = 4; }, ""},
        {[](ProfileRecord& r) { r.settings.block.brightness = r.settings.block.brightness; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        ProfileSet set;
        ASSERT_TRUE(set.ShowProfile(2));
        set.EditEdited(c.change);
        EXPECT_EQ(UnitNames(set.userEdits(2)), c.units);
        for (int p : {0, 1, 3, 4}) EXPECT_EQ(set.userEdits(p), 0u) << p;
    }
}

TEST(ProfileEdits, AnEditWaitingForADialogRecordsOnlyWhatItNames) {
    ProfileSet set;
    set.Edit(
        0,
        [](ProfileRecord& r) {
            r.slots[1].block.repeat = 2;
            r.settings.block.brightness = 1;  // as a re-read in the dialog's loop would
        },
        SlotUnit(1));
    EXPECT_EQ(UnitNames(set.userEdits(0)), "P2");
}

TEST(ProfileEdits, TakingUnitsCopiesOnlyThoseAndKeepsTheAreaChecksumsTrue) {
    ProfileSet set;
    ProfileRecord record = set.profile(0);
    SealRecord(record);
    DeviceImage keyboard{};
    CopyRecordToImage(record, keyboard);
    keyboard.settings.block.brightness = 1;
    keyboard.settings.block.gameMode = 1;
    keyboard.colours.maps[0].red[0] = 0x22;
    keyboard.slots[3].block.repeat = 9;

    DeviceImage brightnessOnly = RecordAreas(record);
    brightnessOnly.settings.block.brightness = 1;
    const EditUnits brightness = DifferentUnits(RecordAreas(record), brightnessOnly);

    TakeUnits(keyboard, brightness | ColourUnits() | SlotUnit(3), record);
    EXPECT_EQ(record.settings.block.brightness, 1);
    EXPECT_EQ(record.settings.block.gameMode, 0);
    EXPECT_EQ(record.keyColours.maps[0].red[0], 0x22);
    // The slot block only: the caller carries it into the slot.
    EXPECT_EQ(record.slotBlocks[3].block.repeat, 9);
    EXPECT_NE(record.slots[3].block.repeat, 9);
    EXPECT_EQ(record.settings.checksum.get(),
              Checksum16(reinterpret_cast<const uint8_t*>(&record.settings.block), sizeof(SettingsBlock)));
    EXPECT_EQ(record.keyColours.checksum.get(),
              Checksum16(reinterpret_cast<const uint8_t*>(record.keyColours.maps), sizeof record.keyColours.maps));
}

}  // namespace
}  // namespace varkel
