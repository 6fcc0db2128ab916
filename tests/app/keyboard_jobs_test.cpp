// The window and the keyboard keys against the simulated keyboard: every
// keyboard sequence waits its turn, and what the keyboard holds is never
// lost to an older file.
#include "program_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "keys/key_actions.h"
#include "profiles/profile_files.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

bool SameColours(const ColourArea& a, const ColourArea& b) { return std::memcmp(&a, &b, sizeof(ColourArea)) == 0; }

TEST(KeyboardJobs, ColoursOnlyTheKeyboardHadSurviveTheWindowAndAProfileRoundTrip) {
    testing::ProgramRig rig;
    DeviceImage image = sim::FirmwareModel::FactoryImage();
    image.colours.maps[0].red[3] = 0x77;
    image.colours.checksum.set(
        Checksum16(reinterpret_cast<const uint8_t*>(image.colours.maps), sizeof(image.colours.maps)));
    rig.model.setImage(image);
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    // Connected: the keyboard's colours go into profile 0, and the window
    // opens and reloads the profiles while that save may still be pending.
    ASSERT_TRUE(rig.plug());
    ProgramCore& core = rig.core;
    ASSERT_TRUE(WaitFor([&] { return core.link.idle() && rig.window->isVisible(); }));
    EXPECT_EQ(core.profiles.profiles[0].keyColours.maps[0].red[3], 0x77);

    rig.window->performKeyAction(kActionProfileCycle);
    ASSERT_TRUE(WaitFor([&] { return core.link.idle() && core.profiles.currentProfile == 1; }));
    EXPECT_TRUE(SameColours(rig.model.image().colours, core.profiles.profiles[1].keyColours));
    EXPECT_NE(rig.model.image().colours.maps[0].red[3], 0x77);

    rig.window->performKeyAction(kActionProfileDown);
    ASSERT_TRUE(WaitFor([&] { return core.link.idle() && core.profiles.currentProfile == 0; }));
    EXPECT_EQ(rig.model.image().colours.maps[0].red[3], 0x77);
    EXPECT_TRUE(SameColours(rig.model.image().colours, core.profiles.profiles[0].keyColours));
    core.store.flush();
    const auto stored = ReadProfileFile(ProfileFilePath(rig.folder.path(), 0));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keyColours.maps[0].red[3], 0x77);
}

}  // namespace
}  // namespace varkel::app
