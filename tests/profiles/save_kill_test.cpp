// Saves that are killed, or that fail half-way because the disk is full,
// leave every file with either its old or its new content, never a part.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "macros/macro_table.h"
#include "profiles/profile_files.h"
#include "profiles/profile_store.h"
#include "profiles/settings_file.h"
#include "support/temp_folder.h"

using namespace varkel;
using varkel::testing::ReadBytes;
using varkel::testing::TempFolder;

namespace {

constexpr int kFiles = kProfileCount + 2;  // five profiles, the macro file, the settings file

// Everything the program saves, in one of two versions that differ in every
// file, so each file shows which version it holds.
struct SavedState {
    ProfileSet profiles;
    std::unique_ptr<MacroTable> macros;

    SavedState(const std::filesystem::path& folder, bool second) {
        macros = std::make_unique<MacroTable>(MacroFilePath(folder));
        if (second) {
            for (int p = 0; p < kProfileCount; ++p)
                profiles.ChangeAsLoaded(p, [](ProfileRecord& r) {
                    r.name.setText(u"Second version");
                    r.sendStrings[0].setText(std::u16string(400, u'x'));
                    r.keyColours.maps[1].blue[7] = 0xEE;
                });
            EXPECT_TRUE(profiles.ShowProfile(3));
            for (int i = 0; i < 3; ++i) macros->renameMacro(macros->addMacro(), u"Macro " + std::u16string(1, u'A' + i));
        } else {
            EXPECT_TRUE(profiles.ShowProfile(1));
        }
    }

    bool save(const std::filesystem::path& folder) {
        bool ok = true;
        {
            ProfileStore store(folder, profiles);
            store.SaveProfiles(-1);
            store.flush();
            ok = store.failures() == 0;
        }
        ok = macros->saveMacroFile() && ok;
        return SaveCurrentProfile(folder, profiles) && ok;
    }
};

std::array<std::filesystem::path, kFiles> SavedFiles(const std::filesystem::path& folder) {
    std::array<std::filesystem::path, kFiles> files;
    for (int i = 0; i < kProfileCount; ++i) files[i] = ProfileFilePath(folder, i);
    files[kProfileCount] = MacroFilePath(folder);
    files[kProfileCount + 1] = folder / kSettingsFileName;
    return files;
}

using Snapshot = std::array<std::vector<uint8_t>, kFiles>;

Snapshot TakeSnapshot(const std::filesystem::path& folder) {
    Snapshot s;
    const auto files = SavedFiles(folder);
    for (int f = 0; f < kFiles; ++f) s[f] = ReadBytes(files[f]);
    return s;
}

// The bytes each version leaves on disk, taken from a save into a folder of
// its own.
std::array<Snapshot, 2> ExpectedVersions() {
    std::array<Snapshot, 2> versions;
    for (int v = 0; v < 2; ++v) {
        TempFolder folder;
        SavedState state(folder.path(), v == 1);
        EXPECT_TRUE(state.save(folder.path()));
        versions[v] = TakeSnapshot(folder.path());
    }
    return versions;
}

void ExpectEachFileOldOrNew(const std::filesystem::path& folder, const std::array<Snapshot, 2>& versions,
                            const std::string& when) {
    const Snapshot now = TakeSnapshot(folder);
    const auto files = SavedFiles(folder);
    for (int f = 0; f < kFiles; ++f) {
        EXPECT_TRUE(now[f] == versions[0][f] || now[f] == versions[1][f])
            << files[f].filename() << " is neither version (" << now[f].size() << " bytes) " << when;
    }
}

}  // namespace

TEST(SaveKill, KilledSaveLeavesOldOrNewFiles) {
    const auto versions = ExpectedVersions();
    for (int f = 0; f < kFiles; ++f) ASSERT_NE(versions[0][f], versions[1][f]) << f;

    TempFolder folder;
    {
        SavedState first(folder.path(), false);
        ASSERT_TRUE(first.save(folder.path()));
    }

    for (int round = 0; round < 40; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two versions in turn, reporting each finished save.
            ::close(pipeFds[0]);
            SavedState states[2] = {SavedState(folder.path(), false), SavedState(folder.path(), true)};
            for (int n = 0;; ++n) {
                states[(n + 1) % 2].save(folder.path());
                if (::write(pipeFds[1], "s", 1) != 1) ::_exit(2);
            }
        }
        ::close(pipeFds[1]);
        // Let a varying number of saves finish, then kill the child at a
        // moment that moves through the next save from round to round.
        const int finishedSaves = round % 3;
        char c;
        for (int n = 0; n < finishedSaves; ++n) ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
        for (int n = 0; n < round * 50; ++n) ::sched_yield();
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        ExpectEachFileOldOrNew(folder.path(), versions, "after kill in round " + std::to_string(round));
        if (HasFailure()) break;
    }

    // What was killed left nothing that stops the next start from reading
    // the files.
    ProfileSet loaded;
    ProfileStore store(folder.path(), loaded);
    store.LoadProfiles(-1);
    store.flush();
    ExpectEachFileOldOrNew(folder.path(), versions, "after loading");
}

TEST(SaveKill, WriteFailingHalfWayLeavesTheOldFiles) {
    const auto versions = ExpectedVersions();
    TempFolder folder;
    {
        SavedState first(folder.path(), false);
        ASSERT_TRUE(first.save(folder.path()));
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit smaller than every file makes each write stop
        // part-way with EFBIG, as a full disk would.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        SavedState second(folder.path(), true);
        ::_exit(second.save(folder.path()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must report the failure";

    EXPECT_EQ(TakeSnapshot(folder.path()), versions[0]);
    for (const auto& entry : std::filesystem::directory_iterator(folder / "config"))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
}
