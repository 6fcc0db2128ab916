// A save killed at any moment leaves the old or the new macro file, whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "macro_test_support.h"
#include "macros/macro_table.h"

using namespace varkel;
using namespace varkel::test;

namespace {

// Saves the one macro under two names in turn, forever, telling the parent
// after each save.
[[noreturn]] void SaveForever(const std::filesystem::path& path, int notify) {
    MacroTable table(path);
    table.loadMacroFile(false);
    table.selectWorkingRecord(0);
    for (uint8_t round = 0;; ++round) {
        table.renameMacro(0, round % 2 ? u"Fire" : u"Jump");
        table.saveMacroFile();
        if (::write(notify, &round, 1) != 1) ::_exit(0);
    }
}

}  // namespace

TEST(MacroFileSave, KillAtAnyMomentLeavesOldOrNewFile) {
    TempFolder folder;
    const auto path = MacroFilePath(folder.path());
    MacroTable table(path);
    table.loadMacroFile(false);
    table.renameMacro(table.addMacro(), u"Jump");
    ASSERT_TRUE(table.saveMacroFile());
    const std::vector<uint8_t> jumpFile = ReadBytes(path);
    table.renameMacro(0, u"Fire");
    ASSERT_TRUE(table.saveMacroFile());
    const std::vector<uint8_t> fireFile = ReadBytes(path);
    ASSERT_NE(jumpFile, fireFile);

    for (int attempt = 0; attempt < 25; ++attempt) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(path, fds[1]);
        }
        ::close(fds[1]);
        // Let the child finish a varying number of saves, then kill it while
        // it is most likely inside the next one.
        for (int saves = 0; saves <= attempt % 5; ++saves) {
            uint8_t round;
            ASSERT_EQ(::read(fds[0], &round, 1), 1);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);

        const std::vector<uint8_t> now = ReadBytes(path);
        EXPECT_TRUE(now == jumpFile || now == fireFile) << "attempt " << attempt << ", " << now.size() << " bytes";
        EXPECT_TRUE(ReadMacroFile(path).valid());
    }
}
