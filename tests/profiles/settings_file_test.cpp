/*
 * Checks the settings text file from single integers up to whole folders. Most tests write an ini
 * text into a fresh temporary folder, call a load or save function on that folder, then compare
 * the returned values, the ProfileSet that was passed along and the text left on disk.
 * LoadSettings works on config.ini and starts it from config-set.ini when it does not exist yet.
 * The language has its own load and save calls, so a test that wants it makes a second call. The
 * last test reads the factory file from the folder named by VARKEL_PROGRAM_DIR.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "profiles/settings_file.h"
#include "support/temp_folder.h"

using namespace varkel;
using varkel::testing::ReadText;
using varkel::testing::TempFolder;
using varkel::testing::WriteText;

namespace {

// Turns the outcome into text, so one comparison checks both that parsing failed and what the
// error says. Text that parses gives "no error", which matches none of the expected messages. Any
// other exception type passes through and fails the test.
std::string Message(std::string_view text, IntegerFormat format) {
    try {
        ParseSettingInteger(text, format);
    } catch (const InvalidIntegerError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// Hexadecimal text is taken as a 32-bit pattern, so FFFFFFFF is -1. Length alone is no error:
// 000000001 has nine digits and still gives 1. The decimal rows reach both ends of the 32-bit
// range.
TEST(SettingsValues, ParsesHexadecimalAndDecimal) {
    const struct {
        const char* text;
        IntegerFormat format;
        int value;
    } cases[] = {
        {"1a2c", IntegerFormat::Hexadecimal, 0x1A2C},
        {"1A2C", IntegerFormat::Hexadecimal, 0x1A2C},
        {"0B77", IntegerFormat::Hexadecimal, 0x0B77},
        {"FFFFFFFF", IntegerFormat::Hexadecimal, -1},
        {"000000001", IntegerFormat::Hexadecimal, 1},
        {"2", IntegerFormat::Decimal, 2},
        {"-1", IntegerFormat::Decimal, -1},
        {"+4", IntegerFormat::Decimal, 4},
        {"-2147483648", IntegerFormat::Decimal, INT32_MIN},
        {"2147483647", IntegerFormat::Decimal, INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSettingInteger(c.text, c.format), c.value) << c.text;
}

// Two rows sit one past the limit: 100000000 in hexadecimal needs a 33rd bit, and 2147483648 is
// INT32_MAX + 1. A 0x prefix, an inner space and a sign are refused in hexadecimal, as is a minus
// with no digits.
TEST(SettingsValues, NotANumberCarriesTheTextInTheMessage) {
    const struct {
        const char* text;
        IntegerFormat format;
    } cases[] = {
        {"abc", IntegerFormat::Decimal},        {"1a2c", IntegerFormat::Decimal},
        {"0x1A2C", IntegerFormat::Hexadecimal}, {"12 34", IntegerFormat::Hexadecimal},
        {"100000000", IntegerFormat::Hexadecimal}, {"2147483648", IntegerFormat::Decimal},
        {"-", IntegerFormat::Decimal},          {"-1", IntegerFormat::Hexadecimal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message(c.text, c.format), std::string("'") + c.text + "' is not a valid integer value");

    const InvalidIntegerError error("zz");
    // Binding to the base class shows that a handler for std::runtime_error gets the same text.
    const std::runtime_error& base = error;
    EXPECT_STREQ(base.what(), "'zz' is not a valid integer value");
}

TEST(SettingsFile, FirstRunCopiesTheFactoryFile) {
    TempFolder folder;
    const std::string factory = "[Setting]\nVID=3F1A\nPID=0b77\nCurrentProfile=2\nWWW=https://www.varkel.example/\nLanguage=1\n";
    WriteText(folder / "config-set.ini", factory);
    ProfileSet profiles;
    const AppSettings s = LoadSettings(folder.path(), profiles);
    EXPECT_EQ(s.vid, 0x3F1A);
    EXPECT_EQ(s.pid, 0x0B77);
    EXPECT_EQ(s.www, "https://www.varkel.example/");
    // Profiles count from 0 here, and the one stored number sets the current, the home and the
    // edited profile together.
    EXPECT_EQ(profiles.currentProfile(), 2);
    EXPECT_EQ(profiles.homeProfile(), 2);
    EXPECT_EQ(profiles.editedProfile(), 2);
    // A comparison of the whole text: a PID written anew in capitals instead of 0b77 would already
    // fail it.
    EXPECT_EQ(ReadText(folder / "config.ini"), factory) << "nothing was missing, so nothing is rewritten";

    AppSettings withLanguage = s;
    EXPECT_EQ(LoadLanguageSetting(folder.path(), withLanguage), 1);
    EXPECT_EQ(withLanguage.language, 1);
}

TEST(SettingsFile, AnInstalledProgramTakesTheFactoryFileFromItsReadOnlyFolder) {
    TempFolder shared;
    TempFolder user;
    const std::string factory = "[Setting]\nVID=3F1A\nPID=0B77\nCurrentProfile=1\nLanguage=2\n";
    WriteText(shared / "config-set.ini", factory);
    ProfileSet profiles;
    const AppSettings s = LoadSettings(user.path(), profiles, shared.path());
    EXPECT_EQ(s.vid, 0x3F1A);
    EXPECT_EQ(profiles.currentProfile(), 1);
    EXPECT_EQ(ReadText(user / "config.ini"), factory);
    EXPECT_FALSE(std::filesystem::exists(user / "config-set.ini"));
    EXPECT_FALSE(std::filesystem::exists(shared / "config.ini"));
}

TEST(SettingsFile, AnExistingFileIsNotReplacedByTheFactoryFile) {
    TempFolder folder;
    WriteText(folder / "config-set.ini", "[Setting]\nVID=3F1A\nPID=0B77\nCurrentProfile=0\n");
    // Each value differs from its counterpart in the factory file, so a load that mixed the two
    // would show.
    WriteText(folder / "config.ini", "[Setting]\nVID=1234\nPID=5678\nCurrentProfile=4\n");
    ProfileSet profiles;
    const AppSettings s = LoadSettings(folder.path(), profiles);
    EXPECT_EQ(s.vid, 0x1234);
    EXPECT_EQ(s.pid, 0x5678);
    EXPECT_EQ(profiles.editedProfile(), 4);
}

TEST(SettingsFile, MissingKeysAreWrittenBackAndEverythingElseKept) {
    TempFolder folder;
    // The section and vid are written in another case than the lookups below use. PID and Language
    // are absent, while CurrentProfile and WWW are present but empty.
    WriteText(folder / "config.ini",
              "; written by hand\n"
              "[Other]\nColour=blue\n"
              "[SETTING]\n"
              "; the keyboard\n"
              "vid=1a2c\n"
              "Extra=kept\n"
              "WWW=\n"
              "CurrentProfile=\n"
              "\n"
              "# last words\n");
    ProfileSet profiles;
    AppSettings s = LoadSettings(folder.path(), profiles);
    EXPECT_EQ(s.vid, 0x1A2C);
    EXPECT_EQ(s.pid, -1);
    EXPECT_EQ(s.currentProfile, 0);
    EXPECT_EQ(s.www, "");
    // Has to run before the file is read back, because Language=-1 is expected in it.
    EXPECT_EQ(LoadLanguageSetting(folder.path(), s), -1);

    SettingsDocument written;
    written.loadText(ReadText(folder / "config.ini"));
    EXPECT_EQ(written.value("VID"), "1a2c");
    // The missing PID is -1 in memory and FFFFFFFF on disk, which the hexadecimal parser turns
    // back into -1. Language is decimal, so its -1 is written as such.
    EXPECT_EQ(written.value("PID"), "FFFFFFFF");
    EXPECT_EQ(written.value("CurrentProfile"), "0");
    EXPECT_EQ(written.value("Language"), "-1");
    EXPECT_EQ(written.value("Extra"), "kept");
    const std::string text = ReadText(folder / "config.ini");
    EXPECT_NE(text.find("; written by hand"), std::string::npos) << text;
    EXPECT_NE(text.find("; the keyboard"), std::string::npos) << text;
    EXPECT_NE(text.find("Colour=blue"), std::string::npos) << text;
    // The first and last match coincide when the text occurs once, but also when it is missing, as
    // both are then npos. The next check rules that out.
    EXPECT_EQ(text.find("# last words"), text.rfind("# last words")) << "kept once: " << text;
    EXPECT_NE(text.find("# last words"), std::string::npos) << text;
    // The search is case sensitive and the file's own heading is [SETTING], so a match would mean
    // that a section was added.
    EXPECT_EQ(text.find("[Setting]"), std::string::npos) << "no second section: " << text;
}

TEST(SettingsFile, NoFilesAtAllCreatesTheFileWithDefaults) {
    TempFolder folder;
    ProfileSet profiles;
    const AppSettings s = LoadSettings(folder.path(), profiles);
    EXPECT_EQ(s.vid, -1);
    EXPECT_EQ(s.pid, -1);
    SettingsDocument written;
    written.loadText(ReadText(folder / "config.ini"));
    EXPECT_EQ(written.value("VID"), "FFFFFFFF");
    EXPECT_EQ(written.value("PID"), "FFFFFFFF");
    EXPECT_EQ(written.value("CurrentProfile"), "0");
    EXPECT_EQ(written.value("WWW"), "");
}

TEST(SettingsFile, CurrentProfileOutsideTheFiveSelectsProfileZero) {
    for (const char* value : {"5", "-1", "99"}) {
        TempFolder folder;
        WriteText(folder / "config.ini", std::string("[Setting]\nVID=1\nPID=2\nCurrentProfile=") + value + "\n");
        ProfileSet profiles;
        // Starts from profile 3, so that the zeros below come from the load and not from a new
        // ProfileSet.
        profiles.SelectFromSetting(3);
        LoadSettings(folder.path(), profiles);
        EXPECT_EQ(profiles.currentProfile(), 0) << value;
        EXPECT_EQ(profiles.homeProfile(), 0) << value;
        EXPECT_EQ(profiles.editedProfile(), 0) << value;
    }
}

TEST(SettingsFile, NotANumberStopsTheLoadAndLeavesTheFile) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"[Setting]\nVID=12G4\nPID=1\nCurrentProfile=0\n", "'12G4' is not a valid integer value"},
        {"[Setting]\nPID=1\nCurrentProfile=two\n", "'two' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        WriteText(folder / "config.ini", c.file);
        ProfileSet profiles;
        try {
            LoadSettings(folder.path(), profiles);
            // Reached when the load did not throw. It records a failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const InvalidIntegerError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The second case also lacks VID, a key that a successful load writes back. The unchanged
        // text shows that the error comes before any writing.
        EXPECT_EQ(ReadText(folder / "config.ini"), c.file);
    }

    TempFolder folder;
    WriteText(folder / "config.ini", "[Setting]\nLanguage=english\n");
    AppSettings s;
    EXPECT_THROW(LoadLanguageSetting(folder.path(), s), InvalidIntegerError);
}

TEST(SettingsFile, WritingOneKeyKeepsTheOthers) {
    TempFolder folder;
    WriteText(folder / "config.ini",
              "[setting]\n; chosen by the user\nlanguage=2\nVID=3F1A\nCurrentProfile=0\nForeign=yes\n[Window]\nX=10\n");
    ProfileSet profiles;
    // SaveCurrentProfile gets no index below, so it stores the profile shown here, which is
    // current afterwards.
    ASSERT_TRUE(profiles.ShowProfile(3));
    ASSERT_TRUE(SaveCurrentProfile(folder.path(), profiles));
    EXPECT_EQ(profiles.currentProfile(), 3);

    SettingsDocument written;
    written.loadText(ReadText(folder / "config.ini"));
    EXPECT_EQ(written.value("CurrentProfile"), "3");
    EXPECT_EQ(written.value("Language"), "2");
    EXPECT_EQ(written.value("Foreign"), "yes");
    EXPECT_NE(ReadText(folder / "config.ini").find("; chosen by the user"), std::string::npos);
    EXPECT_NE(ReadText(folder / "config.ini").find("[Window]\nX=10"), std::string::npos);

    ASSERT_TRUE(SaveLanguageSetting(folder.path(), 0));
    // The same document is loaded again and must now give 0 for Language, not the 2 from the first
    // text.
    written.loadText(ReadText(folder / "config.ini"));
    EXPECT_EQ(written.value("Language"), "0");
    EXPECT_EQ(written.value("CurrentProfile"), "3");
}

TEST(SettingsFile, SaveCurrentProfileIgnoresIndexesOutsideTheFive) {
    TempFolder folder;
    WriteText(folder / "config.ini", "[Setting]\nCurrentProfile=1\n");
    ProfileSet profiles;
    profiles.SelectFromSetting(1);
    // One past the last index and one below the first: a refused index changes neither the file
    // nor the current profile.
    for (int index : {5, -2}) {
        EXPECT_FALSE(SaveCurrentProfile(folder.path(), profiles, index));
        EXPECT_EQ(profiles.currentProfile(), 1);
    }
    EXPECT_EQ(ReadText(folder / "config.ini"), "[Setting]\nCurrentProfile=1\n");
    ASSERT_TRUE(SaveCurrentProfile(folder.path(), profiles, 4));
    EXPECT_EQ(profiles.currentProfile(), 4);
}

TEST(SettingsFile, ShippedFactoryFileNamesTheKeyboard) {
    const char* programDir = std::getenv("VARKEL_PROGRAM_DIR");
    // Ends the test before a path is built from a null pointer.
    ASSERT_NE(programDir, nullptr);
    SettingsDocument factory;
    ASSERT_TRUE(factory.load(std::filesystem::path(programDir) / "config-set.ini"));
    AppSettings s;
    EXPECT_FALSE(ReadStartupSettings(factory, s));
    EXPECT_FALSE(ReadLanguageSetting(factory, s));
    EXPECT_EQ(s.vid, 0x3F1A);
    EXPECT_EQ(s.pid, 0x0B77);
    EXPECT_EQ(s.currentProfile, 0);
    EXPECT_EQ(s.language, -1);
    EXPECT_EQ(s.www, "https://www.varkel.example/");
}
