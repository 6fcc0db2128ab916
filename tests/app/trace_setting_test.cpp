// The program's report trace follows key "Trace" of the settings file, also
// when the file is changed while the program runs.
#include "app_test_support.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace varkel::app
