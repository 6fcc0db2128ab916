// The profile state's operations, each from each state that matters: what
// the indexes, the profile the keyboard holds and the edits pending are
// afterwards.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "profiles/profile_set.h"

namespace varkel {
namespace {

// The value keyboardProfile() gives when the keyboard counts as holding no profile, as after a
// factory reset.
constexpr int N = kKeyboardProfileNone;
// Must differ from the brightness in every factory record, since the table test finds the profile
// that took it by this value alone.
constexpr uint8_t kKeyboardBrightness = 0x47;

// Profiles (one bit each) whose shown copy differs from the stored one.
int Pending(const ProfileSet& set) {
    // Profiles 0 and 1 pending give 1 | 2 = 3, the value used in the tables below.
    int pending = 0;
    for (int p = 0; p < kProfileCount; ++p)
        if (set.editsPending(p)) pending |= 1 << p;
    return pending;
}

struct State {
    const char* what;
    std::function<void(ProfileSet&)> make;
};
// Every state starts from the first connection of a run with profile 1
// chosen.
const State kStates[] = {
    {"the keyboard holds the current profile", [](ProfileSet&) {}},
    {"switched, the keyboard still holds the one before",
     [](ProfileSet& s) { ASSERT_TRUE(s.Switch(2)); }},
    {"the keyboard was reset", [](ProfileSet& s) { s.MarkFactoryReset(); }},
    {"a game's profile is current",
     [](ProfileSet& s) {
         ASSERT_TRUE(s.Switch(3));
         // Switch alone leaves the keyboard on the profile before; MarkWritten is what moves it to
         // 3.
         s.MarkWritten(3);
     }},
    {"edits pending in two profiles",
     [](ProfileSet& s) {
         // Edit changes profile 0 without showing it, while EditEdited needs ShowProfile first.
         // Profile 0 stays current throughout.
         s.Edit(0, [](ProfileRecord& r) { r.settings.block.gameMode = 1; });
         ASSERT_TRUE(s.ShowProfile(1));
         s.EditEdited([](ProfileRecord& r) { r.keyColours.maps[0].red[2] = 9; });
     }},
};

struct After {
    // Indexes count from 0, while the texts in the tables count from 1: "profile 5" is index 4.
    int edited, home, current, keyboard, pending;
    int taken = -1;  // the profile that took the keyboard's brightness
};
struct Operation {
    const char* what;
    std::function<void(ProfileSet&)> run;
    // A new state needs a new entry in every row. One left out would compile and be filled with
    // zeros, and -1 for taken.
    std::array<After, std::size(kStates)> after;  // one for each state, in order
};

TEST(ProfileSet, EachOperationFromEachState) {
    // In each row the entries follow kStates. For example, apply in the last state gives {1, 1, 1,
    // 0, 0}: the shown profile 1 becomes current and home, both edits are stored, and the keyboard
    // still counts as holding 0. Reset in that state clears just bit 1, so pending goes from 3 to
    // 1.
    const Operation operations[] = {
        {"show profile 2",
         [](ProfileSet& s) { ASSERT_TRUE(s.ShowProfile(1)); },
         {{{1, 0, 0, 0, 0}, {1, 0, 2, 0, 0}, {1, 0, 0, N, 0}, {1, 0, 3, 3, 0}, {1, 0, 0, 0, 3}}}},
        {"apply",
         [](ProfileSet& s) { s.Apply(); },
         {{{0, 0, 0, 0, 0}, {2, 2, 2, 0, 0}, {0, 0, 0, N, 0}, {3, 3, 3, 3, 0}, {1, 1, 1, 0, 0}}}},
        {"switch to profile 5",
         [](ProfileSet& s) { ASSERT_TRUE(s.Switch(4)); },
         {{{4, 0, 4, 0, 0}, {4, 0, 4, 0, 0}, {4, 0, 4, N, 0}, {4, 0, 4, 3, 0}, {4, 0, 4, 0, 3}}}},
        {"the keyboard connects again",
         [](ProfileSet& s) { s.KeyboardConnected(); },
         {{{0, 0, 0, 0, 0}, {2, 0, 2, 0, 0}, {0, 0, 0, N, 0}, {3, 0, 3, 3, 0}, {1, 0, 0, 0, 3}}}},
        {"the current profile written",
         [](ProfileSet& s) { s.MarkWritten(s.currentProfile()); },
         {{{0, 0, 0, 0, 0}, {2, 0, 2, 2, 0}, {0, 0, 0, 0, 0}, {3, 0, 3, 3, 0}, {1, 0, 0, 0, 3}}}},
        {"factory reset",
         [](ProfileSet& s) { s.MarkFactoryReset(); },
         {{{0, 0, 0, N, 0}, {2, 0, 2, N, 0}, {0, 0, 0, N, 0}, {3, 0, 3, N, 0}, {1, 0, 0, N, 3}}}},
        {"the keyboard's brightness taken",
         [](ProfileSet& s) {
             // A copy made before the image is changed, so that TakeFromKeyboard can tell what the
             // keyboard altered. The change goes to the profile the keyboard holds, not the
             // current one: after the switch to index 2 it lands in 0, and after a factory reset
             // nowhere.
             const DeviceImage before = s.image();
             s.imageForReads().settings.block.brightness = kKeyboardBrightness;
             s.TakeFromKeyboard(before, AllEditUnits());
         },
         {{{0, 0, 0, 0, 0, 0}, {2, 0, 2, 0, 0, 0}, {0, 0, 0, N, 0}, {3, 0, 3, 3, 0, 3}, {1, 0, 0, 0, 3, 0}}}},
        {"reset of the shown profile",
         [](ProfileSet& s) { s.ResetEdited(); },
         {{{0, 0, 0, 0, 0}, {2, 0, 2, 0, 0}, {0, 0, 0, N, 0}, {3, 0, 3, 3, 0}, {1, 0, 1, 0, 1}}}},
        {"the files read again",
         [](ProfileSet& s) {
             // Loading each stored record over itself leaves the stored values as they were and
             // drops the pending edits, so 3 becomes 0.
             for (int p = 0; p < kProfileCount; ++p) s.LoadRecord(p, s.stored(p));
         },
         {{{0, 0, 0, 0, 0}, {2, 0, 2, 0, 0}, {0, 0, 0, N, 0}, {3, 0, 3, 3, 0}, {1, 0, 0, 0, 0}}}},
    };
    for (const Operation& operation : operations) {
        for (std::size_t st = 0; st < std::size(kStates); ++st) {
            SCOPED_TRACE(std::string(operation.what) + ", " + kStates[st].what);
            // A fresh set for every pair, so no result carries over into the next.
            ProfileSet set;
            set.SelectFromSetting(0);
            // After this first connection the keyboard counts as holding profile 0. The row for
            // connecting again shows that a later connection moves none of the indexes.
            set.KeyboardConnected();
            kStates[st].make(set);
            operation.run(set);
            const After& want = operation.after[st];
            EXPECT_EQ(set.editedProfile(), want.edited);
            EXPECT_EQ(set.homeProfile(), want.home);
            EXPECT_EQ(set.currentProfile(), want.current);
            EXPECT_EQ(set.keyboardProfile(), want.keyboard);
            EXPECT_EQ(Pending(set), want.pending);
            for (int p = 0; p < kProfileCount; ++p) {
                // -1 matches no index, so then every profile must be without the value. Where it
                // was taken, stored and shown copy both have it, which is why it never counts as a
                // pending edit.
                const bool took = p == want.taken;
                EXPECT_EQ(set.stored(p).settings.block.brightness == kKeyboardBrightness, took) << p;
                EXPECT_EQ(set.profile(p).settings.block.brightness == kKeyboardBrightness, took) << p;
            }
        }
    }
}

// What each copy of a profile holds after the operations that part them.
TEST(ProfileSet, EditsReachTheStoredProfileOnlyThroughApplyOrAReset) {
    ProfileSet set;
    set.KeyboardConnected();
    set.Edit(0, [](ProfileRecord& r) { r.settings.block.gameMode = 1; });
    set.Edit(2, [](ProfileRecord& r) { r.name.setText(u"Raid"); });
    // A copy, not a reference, so the checks below compare with the values from before the
    // switches.
    const ProfileRecord storedFirst = set.stored(0);

    // A switch there and back keeps both edits as edits.
    ASSERT_TRUE(set.Switch(2));
    set.MarkWritten(2);
    ASSERT_TRUE(set.Switch(0));
    set.MarkWritten(0);
    EXPECT_EQ(set.stored(0).settings.block.gameMode, storedFirst.settings.block.gameMode);
    EXPECT_EQ(set.profile(0).settings.block.gameMode, 1);
    EXPECT_EQ(set.stored(2).name.text(), u"Default3");
    EXPECT_EQ(set.profile(2).name.text(), u"Raid");
    EXPECT_EQ(set.image().settings.block.gameMode, storedFirst.settings.block.gameMode)
        << "the keyboard got the profile as stored";

    // A reset of profile 3 leaves profile 1's edit alone.
    ASSERT_TRUE(set.ShowProfile(2));
    // Returns the index of the profile it reset, which also becomes current.
    EXPECT_EQ(set.ResetEdited(), 2);
    EXPECT_EQ(set.profile(2).name.text(), u"Default3");
    EXPECT_TRUE(set.editsPending(0));

    // Apply takes every edit.
    EXPECT_EQ(set.Apply(), 2);
    // Profile 0 is not the one shown, yet its edit is stored too.
    EXPECT_EQ(set.stored(0).settings.block.gameMode, 1);
    EXPECT_FALSE(set.editsPending(0));
}

TEST(ProfileSet, TheKeyboardsChangeReplacesAnEditOfTheSameUnitAndKeepsTheOthers) {
    ProfileSet set;
    set.KeyboardConnected();
    set.EditEdited([](ProfileRecord& r) {
        r.settings.block.brightness = 1;
        r.settings.block.gameMode = 1;
    });
    // The image is built from the stored profile, so neither edit is in it and just the brightness
    // set next counts as the keyboard's change.
    const DeviceImage before = set.image();
    set.imageForReads().settings.block.brightness = kKeyboardBrightness;
    const ProfileSet::Taken taken = set.TakeFromKeyboard(before, StateReportUnits());
    EXPECT_EQ(taken.profile, 0);
    // Names the user's edits that were overwritten; game mode is absent because the keyboard did
    // not change it.
    EXPECT_EQ(UnitNames(taken.replaced), "brightness");
    EXPECT_EQ(set.profile(0).settings.block.brightness, kKeyboardBrightness);
    EXPECT_EQ(set.profile(0).settings.block.gameMode, 1);
    EXPECT_EQ(set.stored(0).settings.block.brightness, kKeyboardBrightness);
    EXPECT_NE(set.stored(0).settings.block.gameMode, 1);
    // Brightness is now the same in both copies and is no longer an edit, while game mode still
    // waits for an apply.
    EXPECT_EQ(UnitNames(set.userEdits(0)), "game mode");
}

}  // namespace
}  // namespace varkel
