// The program always knows which profile the keyboard holds: what the
// keyboard is read for goes into that profile, and only into it. Each case
// is the program against the simulated keyboard, and ends with every profile
// file as it was (but the one the user reset), and the keyboard holding the
// profile that CurrentProfile names.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "profiles/profile_edits.h"
#include "profiles/profile_files.h"
#include "skin/skin_message.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

constexpr int kCycleKey = 0;  // P1 switches to the next profile

class KeyboardProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each profile with key colours of its own, game mode on, and P1 as
        // the profile key; the keyboard starts out holding profile 1.
        for (int p = 0; p < kProfileCount; ++p)
            core().profiles.ChangeAsLoaded(p, [p](ProfileRecord& r) {
                for (int m = 0; m < kColourMapCount; ++m) r.keyColours.maps[m].green[4 + p] = 0x30 + p;
                r.settings.block.gameMode = 1;
                FunctionBlock& block = r.slots[kCycleKey].block;
                block = {};
                block.functionType = kTypeSpecial;
                block.eventCount = 1;
                block.events[0].set(0x30F1);
                SealRecord(r);
            });
        core().store.SaveProfiles(-1);
        DeviceImage image{};
        CopyRecordToImage(core().profiles.stored(0), image);
        rig_.model.setImage(image);
        ASSERT_TRUE(rig_.window->buildMainWindow());
        rig_.start();
        ASSERT_TRUE(rig_.plug());
        ASSERT_TRUE(WaitFor([&] { return core().link.idle() && rig_.window->isVisible(); }));
        files_ = readFiles();
    }

    ProgramCore& core() { return rig_.core; }
    std::array<std::optional<ProfileRecord>, kProfileCount> readFiles() {
        core().store.flush();
        std::array<std::optional<ProfileRecord>, kProfileCount> files;
        for (int p = 0; p < kProfileCount; ++p) files[p] = ReadProfileFile(ProfileFilePath(rig_.folder.path(), p));
        return files;
    }
    void pressProfileKey(int becomesCurrent) {
        ASSERT_TRUE(rig_.model.pressKey(kCycleKey).has_value());
        rig_.backend->pump();
        ASSERT_TRUE(WaitFor([&] { return core().link.idle() && core().profiles.currentProfile() == becomesCurrent; }));
    }
    void replug() {
        rig_.model.unplug();
        rig_.backend->pump();
        ASSERT_TRUE(WaitFor([&] { return !core().connection->present(); }));
        ASSERT_TRUE(rig_.plug());
        ASSERT_TRUE(WaitFor([&] { return core().link.idle(); }));
    }
    // Every file holds what it held, but profile `changed`'s.
    void expectFilesAsBefore(int changed = -1) {
        const auto now = readFiles();
        for (int p = 0; p < kProfileCount; ++p) {
            if (p == changed) continue;
            ASSERT_TRUE(now[p] && files_[p]) << p;
            EXPECT_EQ(std::memcmp(&*now[p], &*files_[p], sizeof(ProfileRecord)), 0) << "the file of profile " << p + 1;
        }
    }
    // The keyboard holds the file of the profile CurrentProfile names, which
    // is the current one.
    void expectKeyboardHoldsCurrentProfile(int profile) {
        EXPECT_EQ(core().profiles.currentProfile(), profile);
        EXPECT_EQ(core().store.settingValue("CurrentProfile"), std::to_string(profile));
        const auto file = ReadProfileFile(ProfileFilePath(rig_.folder.path(), profile));
        ASSERT_TRUE(file);
        const EditUnits differ = DifferentUnits(rig_.model.image(), RecordAreas(*file));
        EXPECT_EQ(differ, 0u) << UnitNames(differ);
    }

    testing::ProgramRig rig_;
    std::array<std::optional<ProfileRecord>, kProfileCount> files_;
};

TEST_F(KeyboardProfileTest, AfterAProfileKeyAReplugKeepsTheKeyboardsProfileAndTakesItIntoNoOther) {
    pressProfileKey(1);
    replug();
    expectFilesAsBefore();
    expectKeyboardHoldsCurrentProfile(1);
    EXPECT_EQ(core().profiles.homeProfile(), 0) << "a profile key is not the user's choice in the window";
}

TEST_F(KeyboardProfileTest, AProfileAppliedWhileTheKeyboardIsAwayIsWrittenWhenItComesBack) {
    rig_.model.unplug();
    rig_.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return !core().connection->present(); }));
    rig_.window->pages().selectEditedProfile(3);
    rig_.click("Apply");
    ASSERT_TRUE(WaitFor([&] { return core().link.idle(); }));
    ASSERT_TRUE(rig_.plug());
    ASSERT_TRUE(WaitFor([&] { return core().link.idle(); }));
    expectFilesAsBefore();
    expectKeyboardHoldsCurrentProfile(3);
    EXPECT_EQ(core().profiles.keyboardProfile(), 3);
}

TEST_F(KeyboardProfileTest, DefaultSettingOnAShownProfileResetsThatOneAlone) {
    rig_.window->pages().selectEditedProfile(2);
    // "Default Setting" asks first; the user confirms.
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, answer, [answer] {
        auto* box = qobject_cast<SkinMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        answer->deleteLater();
        answer->stop();
        box->accept();
    });
    answer->start(10);
    rig_.click("Default Setting");
    ASSERT_TRUE(WaitFor([&] { return core().link.idle() && core().profiles.currentProfile() == 2; }));

    expectFilesAsBefore(2);
    ProfileRecord factory;
    ResetRecord(factory, 2);
    const auto reset = readFiles()[2];
    ASSERT_TRUE(reset);
    EXPECT_EQ(DifferentUnits(RecordAreas(*reset), RecordAreas(factory)), 0u);
    expectKeyboardHoldsCurrentProfile(2);
    EXPECT_EQ(core().profiles.keyboardProfile(), 2);
}

TEST_F(KeyboardProfileTest, ProfileKeysRoundTheProfilesLeaveAnEditUnappliedAndUnsaved) {
    // Game mode off in profile 1, not applied.
    core().profiles.EditEdited([](ProfileRecord& r) { r.settings.block.gameMode = 0; });
    for (int next : {1, 2, 3, 4, 0}) pressProfileKey(next);

    expectFilesAsBefore();
    expectKeyboardHoldsCurrentProfile(0);
    EXPECT_EQ(rig_.model.image().settings.block.gameMode, 1) << "the keyboard has the profile as applied";
    EXPECT_EQ(core().profiles.edited().settings.block.gameMode, 0) << "the window still shows the edit";

    // Cancel still undoes it.
    rig_.click("Cancel");
    rig_.window->ShowMainWindow(true, false);
    ASSERT_TRUE(WaitFor([&] { return core().link.idle() && rig_.window->isVisible(); }));
    EXPECT_EQ(core().profiles.edited().settings.block.gameMode, 1);
    expectFilesAsBefore();
}

}  // namespace
}  // namespace varkel::app
