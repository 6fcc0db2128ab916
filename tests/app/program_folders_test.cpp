// Where the program reads and writes its files: one folder when the factory
// settings sit beside the executable, the installed layout when they sit in
// ../share/varkel.
#include <gtest/gtest.h>

#include <map>

#include "support/temp_folder.h"
#include "platform/folder/program_folder.h"

namespace varkel::platform {
namespace {

using testing::TempFolder;
using testing::WriteText;

// Stands in for the process environment. The returned callable owns the map, so it can outlive the
// argument. A name missing from the map gives nullopt, as for an unset variable, while a name
// mapped to "" gives an empty string; the cases below use both.
EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ProgramFolders, FactorySettingsBesideTheExecutableKeepEverythingThere) {
    TempFolder prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/varkel");
    WriteText(prefix / "bin/config-set.ini", "[Setting]\n");
    // An installed copy next to it does not matter: the portable folder wins.
    WriteText(prefix / "share/varkel/config-set.ini", "[Setting]\n");

    // HOME is set, yet must leave no mark: all three folders come out as bin, none under /home/u.
    const ProgramFolders folders = LocateProgramFolders(prefix / "bin", Environment({{"HOME", "/home/u"}}));
    EXPECT_FALSE(folders.installed);
    EXPECT_EQ(folders.files, prefix / "bin");
    EXPECT_EQ(folders.settings, prefix / "bin");
    EXPECT_EQ(folders.state, prefix / "bin");
}

TEST(ProgramFolders, InstalledLayoutReadsFromShareAndWritesToTheUsersFolders) {
    TempFolder prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/varkel");
    WriteText(prefix / "share/varkel/config-set.ini", "[Setting]\n");

    // Each row gives an environment and the two folders expected from it. With XDG_CONFIG_HOME at
    // "/cfg" the settings go to /cfg/varkel; without it they fall back to HOME plus
    // .config/varkel.
    const struct {
        std::map<std::string, std::string> environment;
        std::filesystem::path settings;
        std::filesystem::path state;
    } cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/.config/varkel", "/home/u/.local/state/varkel"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/st"}}, "/cfg/varkel", "/st/varkel"},
        // Relative and empty base folders are ignored.
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}},
         "/home/u/.config/varkel",
         "/home/u/.local/state/varkel"},
    };
    for (const auto& c : cases) {
        const ProgramFolders folders = LocateProgramFolders(prefix / "bin", Environment(c.environment));
        EXPECT_TRUE(folders.installed);
        // Paths compare by their elements, not by what they lead to on disk, so an unresolved
        // bin/../share/varkel would fail here.
        EXPECT_EQ(folders.files, prefix / "share/varkel");
        EXPECT_EQ(folders.settings, c.settings);
        EXPECT_EQ(folders.state, c.state);
    }
}

// The share/varkel folder exists but is empty: the folder alone does not make an installed layout,
// config-set.ini has to be in it.
TEST(ProgramFolders, WithoutFactorySettingsAnywhereTheExecutableFolderIsUsed) {
    TempFolder prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/varkel");
    const ProgramFolders folders = LocateProgramFolders(prefix / "bin", Environment({{"HOME", "/home/u"}}));
    EXPECT_FALSE(folders.installed);
    EXPECT_EQ(folders.settings, prefix / "bin");
}

TEST(ProgramFolders, WritableFoldersAreMadeOnlyForTheUser) {
    TempFolder home;
    // Neither config nor state exists yet, so the missing parents have to be made as well.
    ProgramFolders folders{home / "share", home / "config/varkel", home / "state/varkel", true};
    ASSERT_TRUE(MakeWritableFolders(folders));
    for (const auto& folder : {folders.settings, folders.state}) {
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        // An exact match with 0700: any group or other bit fails the test. The parents'
        // permissions are not checked.
        EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
    }
    // The folder the program only reads from is not created.
    EXPECT_FALSE(std::filesystem::exists(folders.files));

    // A regular file cannot hold a subfolder, so making blocked/varkel must fail. The state folder
    // is already there from the first call, which leaves the settings folder as the cause of the
    // false result.
    WriteText(home / "blocked", "a file where the settings folder would go");
    EXPECT_FALSE(MakeWritableFolders({home / "share", home / "blocked/varkel", home / "state/varkel", true}));
}

}  // namespace
}  // namespace varkel::platform
