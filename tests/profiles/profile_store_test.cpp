// The store: reads see the saves still on their way, and the files it
// writes are the ones the file functions read.
#include <gtest/gtest.h>

#include <string>

#include "macros/macro_table.h"
#include "profiles/profile_files.h"
#include "profiles/profile_store.h"
#include "support/temp_folder.h"

namespace varkel::testing {
namespace {

TEST(ProfileStore, AReadRightAfterASaveGetsTheSavedRecordNeverTheOldFile) {
    TempFolder folder;
    ProfileSet profiles;
    ProfileStore store(folder.path(), profiles);
    store.LoadProfiles(-1);
    // Each save is followed at once by a load, while the worker is still
    // writing (or has not started): the load must see the new name.
    for (int round = 0; round < 40; ++round) {
        const std::u16string name = u"Round " + std::u16string(1, static_cast<char16_t>(u'A' + round % 26));
        profiles.ChangeAsLoaded(1, [&](ProfileRecord& r) { r.name.setText(name); });
        store.SaveProfiles(1);
        profiles.ChangeAsLoaded(1, [&](ProfileRecord& r) { r.name.setText(u"changed in memory"); });
        store.LoadProfiles(1);
        ASSERT_EQ(profiles.profile(1).name.text(), name) << "round " << round;
    }
    store.flush();
    EXPECT_EQ(ReadProfileFile(ProfileFilePath(folder.path(), 1))->name.text(), profiles.profile(1).name.text());
    EXPECT_EQ(store.failures(), 0);
}

TEST(ProfileStore, SettingsAndMacrosGoThroughTheSameQueue) {
    TempFolder folder;
    ProfileSet profiles;
    ProfileStore store(folder.path(), profiles);
    store.LoadSettings();
    store.SaveLanguageSetting(2);
    ASSERT_TRUE(profiles.ShowProfile(3));
    ASSERT_TRUE(store.SaveCurrentProfile());
    EXPECT_EQ(profiles.currentProfile(), 3);
    EXPECT_FALSE(store.SaveCurrentProfile(5));
    // Two keys written back to back: the second starts from the first's
    // pending bytes, so both survive.
    AppSettings settings;
    store.flush();
    EXPECT_EQ(LoadLanguageSetting(folder.path(), settings), 2);
    EXPECT_EQ(LoadSettings(folder.path(), profiles).currentProfile, 3);

    MacroTable macros(store);
    macros.loadMacroFile(false);
    const int row = macros.addMacro();
    ASSERT_TRUE(macros.renameMacro(row, u"Burst"));
    macros.saveMacroFile();
    MacroTable again(store);
    again.loadMacroFile(false);
    EXPECT_EQ(again.findMacroByName(u"Burst"), 0);
}

TEST(ProfileStore, ImportAndExportUseTheEditedProfile) {
    TempFolder folder;
    ProfileSet profiles;
    ProfileStore store(folder.path(), profiles);
    store.LoadProfiles(-1);
    ASSERT_TRUE(profiles.ShowProfile(2));
    profiles.EditEdited([&](ProfileRecord& r) { r.name.setText(u"Exported"); });
    store.ExportProfile(folder.path() / "mine.pro");
    ASSERT_TRUE(profiles.ShowProfile(4));
    ASSERT_TRUE(store.ImportProfile(folder.path() / "mine.pro"));  // still pending, or written
    EXPECT_EQ(profiles.profile(4).name.text(), u"Exported");
    EXPECT_FALSE(store.ImportProfile(folder.path() / "missing.pro"));
}

}  // namespace
}  // namespace varkel::testing
