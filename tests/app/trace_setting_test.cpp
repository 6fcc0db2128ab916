// The program's report trace follows key "Trace" of the settings file, also
// when the file is changed while the program runs.
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include "support/program_rig.h"

#include "app/trace_setting.h"
#include "device/device_link.h"
#include "profiles/settings_file.h"

namespace varkel::app {
namespace {

void WriteTraceKey(const std::filesystem::path& folder, const std::string& value) {
    SettingsDocument settings;
    ASSERT_TRUE(settings.load(folder / kSettingsFileName));
    settings.setValue("Trace", value);
    ASSERT_TRUE(settings.save(folder / kSettingsFileName));
}

TEST(TraceSetting, FollowsTheSettingsFileWhileRunning) {
    testing::WidgetApp();
    testing::ProgramFolderFixture folder(false);
    ProfileSet profiles;
    device::DeviceLink link(profiles);
    WriteTraceKey(folder.path(), "0");

    // An installed program keeps its trace apart from its settings.
    testing::TempFolder traceFolder;
    TraceSetting setting(link, folder.path(), traceFolder.path());
    EXPECT_EQ(link.trace(), nullptr);

    WriteTraceKey(folder.path(), "1");
    ASSERT_TRUE(testing::WaitFor([&] { return link.trace() != nullptr; }));
    EXPECT_TRUE(std::filesystem::exists(traceFolder / device::kTraceFileName));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / device::kTraceFileName));

    WriteTraceKey(folder.path(), "");
    ASSERT_TRUE(testing::WaitFor([&] { return link.trace() == nullptr; }));
}

// The window in front reads the key colours ten times a second; a trace left
// on must not grow by megabytes an hour for that.
TEST(TraceSetting, AMinuteOfTheShownWindowAddsLittleUnlessLiveReadsAreAsked) {
    struct Case {
        const char* mode;
        bool liveReads;
    };
    for (const Case& c : {Case{"1", false}, Case{"3", true}}) {
        SCOPED_TRACE(c.mode);
        testing::ProgramRig rig;
        WriteTraceKey(rig.folder.path(), c.mode);
        rig.core.trace->reload();
        ASSERT_TRUE(rig.window->buildMainWindow());
        rig.start();
        ASSERT_TRUE(rig.plug());
        rig.window->ShowMainWindow(true, false);
        ASSERT_TRUE(testing::WaitFor([&] { return rig.window->isVisible(); }));

        const std::filesystem::path file = rig.core.folders.state / device::kTraceFileName;
        const std::uintmax_t before = std::filesystem::file_size(file);
        // A minute of the key colour timer: 600 ticks of 100 ms.
        constexpr int kTicks = 600;
        for (int tick = 0; tick < kTicks; ++tick) rig.core.leds.RefreshKeyLeds(true);
        const std::uintmax_t added = std::filesystem::file_size(file) - before;
        const auto& matrix = rig.core.leds.matrix();
        const std::uintmax_t ledBytes = static_cast<std::uintmax_t>(matrix.ledRows * matrix.ledColumns * 3);
        ASSERT_GT(ledBytes, 0u);
        if (c.liveReads)
            EXPECT_GE(added, kTicks * ledBytes * 2) << "every read is a line of its bytes in hex";
        else
            EXPECT_LT(added, 100u * 1024u);
    }
}

}  // namespace
}  // namespace varkel::app
