// The window and the keyboard keys against the simulated keyboard: every
// keyboard sequence waits its turn, and what the keyboard holds is never
// lost to an older file.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <optional>
#include <vector>

#include "device/report_trace.h"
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
    EXPECT_EQ(core.profiles.profile(0).keyColours.maps[0].red[3], 0x77);

    rig.core.keyActions.performKeyAction(kActionProfileCycle);
    ASSERT_TRUE(WaitFor([&] { return core.link.idle() && core.profiles.currentProfile() == 1; }));
    EXPECT_TRUE(SameColours(rig.model.image().colours, core.profiles.profile(1).keyColours));
    EXPECT_NE(rig.model.image().colours.maps[0].red[3], 0x77);

    rig.core.keyActions.performKeyAction(kActionProfileDown);
    ASSERT_TRUE(WaitFor([&] { return core.link.idle() && core.profiles.currentProfile() == 0; }));
    EXPECT_EQ(rig.model.image().colours.maps[0].red[3], 0x77);
    EXPECT_TRUE(SameColours(rig.model.image().colours, core.profiles.profile(0).keyColours));
    core.store.flush();
    const auto stored = ReadProfileFile(ProfileFilePath(rig.folder.path(), 0));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keyColours.maps[0].red[3], 0x77);
}

// The profile key twice, the open-window key and a second start, all while
// a profile write waits for the keyboard: the trace shows every command
// answered before the next one goes out, and the keyboard ends with the
// profile the window shows.
TEST(KeyboardJobs, KeysAndASecondStartDuringAWriteNeverInterleaveCommands) {
    testing::ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    ProgramCore& core = rig.core;
    rig.start();
    ASSERT_TRUE(rig.plug());
    ASSERT_TRUE(WaitFor([&] { return core.link.idle(); }));
    // Each profile with colours of its own, so that each write is seen.
    for (int k = 0; k < kProfileCount; ++k) core.profiles.ChangeAsLoaded(k, [&](ProfileRecord& r) { r.keyColours.maps[0].red[5] = 0x10 + k; });
    core.store.SaveProfiles(-1);

    std::vector<QString> lines;
    bool interrupted = false;
    bool pressedDuringTheWrite = false;
    device::ReportTrace trace([&](const QString& line) {
        lines.push_back(line);
        // Inside the first write's wait for an answer: everything at once.
        if (interrupted || !line.contains(QStringLiteral("write memory"))) return;
        interrupted = true;
        QTimer::singleShot(0, rig.window.get(), [&] {
            pressedDuringTheWrite = !core.link.idle();
            rig.core.keyActions.performKeyAction(kActionProfileCycle);
            rig.core.keyActions.performKeyAction(kActionProfileCycle);
            rig.core.keyActions.performKeyAction(kActionOpenWindow);
            rig.window->ShowMainWindow(true, false);  // what a second start asks for
        });
    });
    core.link.setTrace(&trace);
    rig.core.keyActions.performKeyAction(kActionProfileCycle);
    ASSERT_TRUE(WaitFor([&] { return interrupted && core.link.idle() && core.profiles.currentProfile() == 3; }));
    ASSERT_TRUE(WaitFor([&] { return core.link.idle() && rig.window->isVisible(); }));
    core.link.setTrace(nullptr);
    EXPECT_TRUE(pressedDuringTheWrite);

    // Every output command is followed by its result before anything else
    // goes out.
    int commands = 0;
    std::optional<QString> waiting;
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral(" out "))) {
            EXPECT_FALSE(waiting) << "sent while waiting for the answer to: " << waiting->toStdString() << "\n  "
                                  << line.toStdString();
            waiting = line;
            ++commands;
        } else if (line.contains(QStringLiteral(" result "))) {
            EXPECT_TRUE(waiting) << "a result without its command: " << line.toStdString();
            waiting.reset();
        }
    }
    EXPECT_FALSE(waiting);
    EXPECT_GT(commands, 4);
    EXPECT_EQ(rig.model.image().colours.maps[0].red[5], 0x13);
    EXPECT_TRUE(SameColours(rig.model.image().colours, core.profiles.profile(3).keyColours));
}

}  // namespace
}  // namespace varkel::app
