// The game profiles with real processes: a copy of a small program in a
// temporary folder is the second profile's game (index 1), the program runs
// as start-up wires it against the simulated keyboard, and the tests start
// and end the game and look at the current profile, the keyboard's memory
// and the report trace.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/report_trace.h"
#include "i18n/language_rows.h"
#include "keys/text_dialog.h"
#include "keys/key_actions.h"
#include "profiles/profile_edits.h"
#include "profiles/profile_files.h"
#include "profiles/settings_file.h"

namespace varkel::app {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

// Descriptors of this process whose link reads `kind` ("inotify", "[pidfd]").
int OpenDescriptors(const char* kind) {
    // Entries whose link cannot be read are skipped, since a descriptor may be gone between the
    // listing and the reading. The match is on any part of the link, so "inotify" finds
    // "anon_inode:inotify".
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.string().find(kind) != std::string::npos) ++count;
    }
    return count;
}

// A game process, ended with the test at the latest.
class Game {
public:
    // The tests here only run copies of the sleep program, so the default argument keeps a game
    // alive for 60 seconds unless end() comes first.
    explicit Game(const fs::path& program, const QStringList& arguments = {QStringLiteral("60")}) {
        process_.start(QString::fromStdString(program.string()), arguments);
        // Blocks until the process runs or has failed to start, so a test can check started()
        // right after the construction.
        started_ = process_.waitForStarted();
    }
    ~Game() { end(); }
    bool started() const { return started_; }
    // Kills the process and waits until it is gone, so what a test checks next already belongs to
    // the time after the game. A second call returns at the first line, which lets the destructor
    // follow an explicit end().
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    bool started_ = false;
};

// Sets up five things every test needs: profiles that can be told apart, two game files, a link, a
// trace and a rig that is not started yet. A test names its games with setGame(), calls start(),
// and then judges switches by settlesOn(), profileWrites() and traced(). The members are declared
// so that `lines_` outlives `trace_`, which writes into it, and the destructor takes the trace off
// the link before either goes.
class GameProfilesTest : public ::testing::Test {
protected:
    GameProfilesTest() {
        // Each profile with colours of its own, so that the keyboard's memory
        // tells which one was written last (the first one takes the
        // keyboard's when it connects).
        for (int k = 0; k < kProfileCount; ++k)
            core().profiles.ChangeAsLoaded(k, [&](ProfileRecord& r) {
                // Profile 0 gets 0x10, profile 1 gets 0x11 and so on. With equal colours, the
                // comparison in settlesOn() would hold whichever profile was written.
                r.keyColours.maps[0].red[5] = 0x10 + k;
                SealRecord(r);
            });
        // The copies are files of their own, so a sleep that something else on the machine runs is
        // a different program from either game.
        fs::copy_file("/bin/sleep", game_);
        fs::copy_file("/bin/sleep", secondGame_);
        // The profile names its game through a link: the file itself is watched.
        fs::create_symlink(game_, gameLink_);
        core().link.setTrace(&trace_);
    }
    ~GameProfilesTest() override { core().link.setTrace(nullptr); }

    ProgramCore& core() { return rig_.core; }
    // Changes the record in memory only as far as the test is concerned; start() does the saving,
    // so the games are named before it.
    void setGame(int profile, const fs::path& path) {
        core().profiles.ChangeAsLoaded(profile, [&](ProfileRecord& r) { r.programPath.setText(path.u16string()); });
    }
    // The program as start-up runs it, with the keyboard plugged in.
    void start() {
        // Saved before the window is built and the rig starts, so that the files already hold the
        // colours and game paths the test has set.
        core().store.SaveProfiles(-1);
        // A failed ASSERT leaves start() but not the test that called it; the test's own checks
        // then fail after it.
        ASSERT_TRUE(rig_.window->buildMainWindow());
        rig_.start();
        ASSERT_TRUE(rig_.plug());
        ASSERT_TRUE(WaitFor([&] { return core().link.idle(); }));
        // Recording begins once the link is idle, so the reports of the first connection are not
        // counted and profileWrites() starts from 0.
        rig_.model.setRecording(true);
    }
    // The profile is current, and written to the keyboard.
    bool settlesOn(int profile) {
        // All three conditions must hold in the same moment. An idle link alone is also true
        // before a switch has begun, and the profile number alone may change before the colours
        // have reached the keyboard.
        return WaitFor([&] {
            return core().link.idle() && core().profiles.currentProfile() == profile &&
                   std::memcmp(&rig_.model.image().colours, &core().profiles.profile(profile).keyColours,
                               sizeof(ColourArea)) == 0;
        });
    }
    int profileWrites() const {
        // Counts the output reports that begin a profile write, so one write counts once however
        // many reports follow it.
        int writes = 0;
        for (const auto& report : rig_.model.recorded())
            if (report.kind == sim::HostReport::Kind::Output && report.bytes[1] == device::kBeginProfileWrite)
                ++writes;
        return writes;
    }
    bool traced(const QString& part) const {
        // Looks for a part of a line, so a test can leave out what surrounds the words it cares
        // about.
        for (const QString& line : lines_)
            if (line.contains(part)) return true;
        return false;
    }

    testing::ProgramRig rig_;
    testing::TempFolder games_;
    fs::path game_ = games_ / "game";
    fs::path secondGame_ = games_ / "second game";
    fs::path gameLink_ = games_ / "game link";
    std::vector<QString> lines_;
    device::ReportTrace trace_{[this](const QString& line) { lines_.push_back(line); }};
};

TEST_F(GameProfilesTest, TheGameSwitchesItsProfileOnAndTheOldOneBack) {
    // The profile holds the link while the process is started from the file, so the two paths
    // differ and only the file behind them is the same.
    setGame(1, gameLink_);
    start();
    ASSERT_EQ(core().games.watchedPrograms(), 1);
    {
        Game game(game_);
        ASSERT_TRUE(game.started());
        EXPECT_TRUE(settlesOn(1));
        // One write for the switch to the game's profile. The one back makes it two further down,
        // so a needless rewrite in either direction shows in the count.
        EXPECT_EQ(profileWrites(), 1);
        EXPECT_EQ(core().profiles.editedProfile(), 1);  // the window follows
        // Flushed first, because the next lines read the settings from the disk and not from
        // memory.
        core().store.flush();
        SettingsDocument settings;
        ASSERT_TRUE(settings.load(core().folders.settings / kSettingsFileName));
        // The file holds the index counted from 0, while the trace counts from 1: index 1 here is
        // "profile 2" in the lines checked at the end.
        EXPECT_EQ(settings.value("CurrentProfile"), "1");
        EXPECT_EQ(core().games.followedProcesses(), 1);
    }
    // Leaving the block above has destroyed the Game and so ended its process.
    EXPECT_TRUE(settlesOn(0));
    EXPECT_EQ(profileWrites(), 2);
    EXPECT_EQ(core().games.followedProcesses(), 0);
    EXPECT_TRUE(traced(QStringLiteral("switch to profile 2: its game program runs; profile 1 comes back after it")));
    EXPECT_TRUE(traced(QStringLiteral("switch to profile 1: no game program runs any more")));
}

// The files as they are now, to compare with later.
std::vector<std::vector<uint8_t>> ProfileFiles(ProgramCore& core) {
    // Anything still waiting to be saved goes to the disk first, or two readings could differ by a
    // late save alone.
    core.store.flush();
    std::vector<std::vector<uint8_t>> files;
    // A file that cannot be read gives an empty entry, so the positions keep matching the profile
    // numbers and a lost file shows up as a difference.
    for (int p = 0; p < kProfileCount; ++p)
        files.push_back(core.store.readFile(core.store.profileFilePath(p), sizeof(ProfileRecord) + 1).value_or(
            std::vector<uint8_t>{}));
    return files;
}

TEST_F(GameProfilesTest, AReplugWhileAGameRunsKeepsItsProfileAndTakesTheKeyboardIntoNoOther) {
    setGame(1, game_);
    start();
    // Taken before the game starts, so the comparison after the replug covers the switch as well
    // as the reconnection.
    const auto files = ProfileFiles(core());
    Game game(game_);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(settlesOn(1));

    rig_.model.unplug();
    rig_.backend->pump();
    // The program must have noticed that the keyboard is gone before it is plugged in again, or
    // the test might not see a reconnection at all.
    ASSERT_TRUE(WaitFor([&] { return !core().connection->present(); }));
    ASSERT_TRUE(rig_.plug());
    ASSERT_TRUE(settlesOn(1));
    EXPECT_EQ(ProfileFiles(core()), files);
    EXPECT_EQ(core().store.settingValue("CurrentProfile"), "1");
    // Compares the whole keyboard image with profile 1 as it is on the disk. A result of 0 means
    // no unit differs; otherwise the message names those that do.
    const EditUnits differ = DifferentUnits(rig_.model.image(), RecordAreas(*ReadProfileFile(core().store.profileFilePath(1))));
    EXPECT_EQ(differ, 0u) << UnitNames(differ);
}

TEST_F(GameProfilesTest, AGameThatStartsAndEndsLeavesAnUnappliedEditUnsaved) {
    setGame(2, game_);
    start();
    const auto files = ProfileFiles(core());
    // The value as stored, kept so that the keyboard and the window can be compared with it after
    // the game.
    const uint8_t applied = core().profiles.stored(0).settings.block.gameMode;
    // Flips the mode so that the edit differs from the stored value whatever that was. Nothing
    // applies it, so it must reach neither the files nor the keyboard.
    core().profiles.EditEdited([&](ProfileRecord& r) { r.settings.block.gameMode = applied ? 0 : 1; });
    {
        Game game(game_);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(settlesOn(2));
    }
    ASSERT_TRUE(settlesOn(0));
    EXPECT_EQ(ProfileFiles(core()), files);
    EXPECT_EQ(rig_.model.image().settings.block.gameMode, applied) << "the keyboard has the profile as applied";
    EXPECT_NE(core().profiles.edited().settings.block.gameMode, applied) << "the window still shows the edit";
    EXPECT_EQ(core().store.settingValue("CurrentProfile"), "0");
}

TEST_F(GameProfilesTest, TwoGamesAtOnceTheNewerOneIsCurrent) {
    setGame(1, game_);
    setGame(3, secondGame_);
    start();
    // Both orders run in one started program. Each round has to end on profile 0, since that is
    // where the next one begins.
    for (const bool newerEndsFirst : {true, false}) {
        SCOPED_TRACE(newerEndsFirst ? "the newer game ends first" : "the older game ends first");
        // Without this the second round could find a line that the first one left behind.
        lines_.clear();
        auto older = std::make_unique<Game>(game_);
        ASSERT_TRUE(settlesOn(1));
        auto newer = std::make_unique<Game>(secondGame_);
        ASSERT_TRUE(settlesOn(3));
        if (newerEndsFirst) {
            newer.reset();
            EXPECT_TRUE(settlesOn(1));  // the older one still runs
            older.reset();
        } else {
            // The older game's profile is not current when it ends, so the count must be the same
            // afterwards.
            const int writes = profileWrites();
            older.reset();
            // Profile 3 is current before and after, so settlesOn(3) would pass at once. The trace
            // line is what shows that the end of the older game has been noticed.
            ASSERT_TRUE(WaitFor([&] {
                return traced(QStringLiteral("game program of profile 2 ended")) && core().link.idle();
            }));
            EXPECT_TRUE(settlesOn(3));
            EXPECT_EQ(profileWrites(), writes);
            newer.reset();
        }
        EXPECT_TRUE(settlesOn(0));
    }
}

TEST_F(GameProfilesTest, AGameRunningAtStartIsFound) {
    setGame(1, game_);
    // Started before the program, so there is no start to observe later: the game has to be found
    // among the processes already running.
    Game game(game_);
    ASSERT_TRUE(game.started());
    start();
    EXPECT_TRUE(settlesOn(1));
    // The end of a game found this way must be followed just like that of one whose start was
    // seen.
    game.end();
    EXPECT_TRUE(settlesOn(0));
}

TEST_F(GameProfilesTest, TheUsersChoiceDuringAGameStays) {
    setGame(1, game_);
    start();
    Game game(game_);
    ASSERT_TRUE(settlesOn(1));
    // Moves one profile up from the game's, from index 1 to index 2, while the game still runs.
    rig_.core.keyActions.performKeyAction(kActionProfileUp);
    ASSERT_TRUE(settlesOn(2));
    const int writes = profileWrites();
    game.end();
    // Nothing else changes when this game ends, so the trace is the sign that its end was handled.
    // Index 2 is "profile 3" there.
    ASSERT_TRUE(WaitFor([&] { return traced(QStringLiteral("profile 3 stays current: chosen while a game")); }));
    EXPECT_TRUE(settlesOn(2));
    EXPECT_EQ(profileWrites(), writes);
}

TEST_F(GameProfilesTest, PathsThatAreNoExecutableFileAreNotWatched) {
    const fs::path notExecutable = games_ / "data";
    testing::WriteText(notExecutable, "not a program");
    fs::create_symlink(games_ / "gone", games_ / "dangling");
    setGame(0, games_ / "missing");
    setGame(1, notExecutable);
    setGame(2, games_.path());
    setGame(3, games_ / "dangling");
    setGame(4, "game");  // not a full path
    // Compared with a count from before start(), because the process may hold inotify descriptors
    // that have nothing to do with games.
    const int inotifyBefore = OpenDescriptors("inotify");
    start();
    EXPECT_EQ(core().games.watchedPrograms(), 0);
    // With no path worth watching there is no watch descriptor at all, not merely an empty one.
    EXPECT_EQ(core().games.watchDescriptor(), -1);
    EXPECT_EQ(OpenDescriptors("inotify"), inotifyBefore);
    for (const char* why : {"profile 1 not watched: %1/missing: no such file",
                            "profile 2 not watched: %1/data: not executable", "profile 3 not watched: %1: a folder",
                            "profile 4 not watched: %1/dangling: a symbolic link to nothing"})
        EXPECT_TRUE(traced(QString::fromLatin1(why).arg(QString::fromStdString(games_.path().string())))) << why;
    EXPECT_TRUE(traced(QStringLiteral("profile 5 not watched: game: not a full path")));

    // Made executable and saved again: now it is watched.
    fs::permissions(notExecutable, fs::perms::owner_exec, fs::perm_options::add);
    core().store.SaveProfiles(-1);
    // Only the file made executable counts; the other four paths are as unusable as before.
    EXPECT_TRUE(WaitFor([&] { return core().games.watchedPrograms() == 1; }));
}

// The profile dialog keeps any path, and says under the box when the game
// profiles cannot watch it, and why, as the path is typed.
TEST_F(GameProfilesTest, TheProfileDialogSaysWhyAPathWillNotBeWatched) {
    const fs::path notExecutable = games_ / "data";
    testing::WriteText(notExecutable, "not a program");
    // The stored path already has a fault, so the hint has to be there when the dialog opens and
    // not only after typing.
    setGame(0, notExecutable);
    start();
    TextDialog& dialog = *rig_.window->textDialog();
    const auto row = [&](int r) { return QString::fromUtf8(core().texts.LanguageText(r).data()); };
    const struct {
        QString path;
        int hint;  // -1: none
    } cases[] = {
        {QString::fromStdString(game_.string()), -1},
        {QString::fromStdString((games_ / "missing").string()), text::kGamePathMissing},
        {QString::fromStdString((games_ / "missing" / "game").string()), text::kGamePathMissing},
        {QString::fromStdString(games_.path().string()), text::kGamePathFolder},
        {QString::fromStdString(notExecutable.string()), text::kGamePathNotRunnable},
        {QStringLiteral("game"), text::kGamePathNotFull},
        {QStringLiteral("/dev/null"), text::kGamePathNotWatched},
        {QString(), -1},
    };
    QString first;
    std::vector<QString> hints;
    // Connected before the click on "Edit", which does not return until the dialog closes. That
    // also keeps the locals captured by reference alive while the script runs.
    QObject::connect(&dialog, &TextDialog::pageShown, &dialog, [&](SkinPage* page) {
        // Once the dialog runs its modal loop.
        QTimer::singleShot(0, &dialog, [&, page] {
            const auto hint = [page] { return page->FindSkinControl("Hint1 Caption")->caption; };
            first = hint();
            for (const auto& c : cases) {
                dialog.pathBox().setText(c.path);
                hints.push_back(hint());
            }
            // Ends on a path that cannot be watched and presses OK, to show that the hint does not
            // stop the path from being stored.
            dialog.pathBox().setText(QString::fromStdString((games_ / "missing").string()));
            page->FireControlClick("OK");
        });
    });
    rig_.click("Edit");
    EXPECT_EQ(first, row(text::kGamePathNotRunnable));
    // Also catches a dialog that never ran its script, which would leave `hints` empty, and keeps
    // the indexing below in range.
    ASSERT_EQ(hints.size(), std::size(cases));
    for (std::size_t i = 0; i < hints.size(); ++i) {
        EXPECT_EQ(hints[i], cases[i].hint < 0 ? QString() : row(cases[i].hint)) << cases[i].path.toStdString();
        if (cases[i].hint >= 0) {
            // If a language row were empty, the comparison above would hold between two empty
            // texts; this makes sure there is something to read.
            EXPECT_FALSE(hints[i].isEmpty()) << cases[i].path.toStdString();
        }
    }
    EXPECT_EQ(core().profiles.profile(0).programPath.text(), (games_ / "missing").u16string());
}

TEST_F(GameProfilesTest, TurnedOffNothingIsWatched) {
    const fs::path settingsFile = core().folders.settings / kSettingsFileName;
    // Appended to the settings file and then loaded, so the switch is already off when start()
    // runs.
    testing::WriteText(settingsFile, testing::ReadText(settingsFile) + "GameProfiles=0\n");
    core().loadSettings();
    // Set again after the loading, so the lines are collected whatever that did with the link's
    // trace.
    core().link.setTrace(&trace_);
    setGame(1, game_);
    const int inotifyBefore = OpenDescriptors("inotify");
    start();
    EXPECT_EQ(core().games.watchDescriptor(), -1);
    EXPECT_EQ(OpenDescriptors("inotify"), inotifyBefore);
    TrayIcon& tray = *rig_.window->tray();
    EXPECT_FALSE(tray.gameProfilesChecked());
    {
        Game game(game_);
        ASSERT_TRUE(game.started());
        // (Qt may follow its own child with a pidfd as well.)
        const int pidfdsBefore = OpenDescriptors("[pidfd]");
        // Turned on from the tray while the game runs: it is found at once.
        Q_EMIT tray.gameProfilesToggled(true);
        // Checked without waiting: turning the game profiles on opens exactly one inotify
        // descriptor before the signal returns.
        EXPECT_EQ(OpenDescriptors("inotify"), inotifyBefore + 1);
        EXPECT_TRUE(settlesOn(1));
        EXPECT_EQ(OpenDescriptors("[pidfd]"), pidfdsBefore + 1);
        Q_EMIT tray.gameProfilesToggled(false);
        // Turning off gives back the watch and the followed process at once, while the game itself
        // still runs.
        EXPECT_EQ(OpenDescriptors("inotify"), inotifyBefore);
        EXPECT_EQ(OpenDescriptors("[pidfd]"), pidfdsBefore);
    }
    core().store.flush();
    SettingsDocument settings;
    ASSERT_TRUE(settings.load(core().folders.settings / kSettingsFileName));
    EXPECT_EQ(settings.value("GameProfiles"), "0");
    EXPECT_EQ(core().profiles.currentProfile(), 1);  // turning off leaves the profile as it is
}

TEST_F(GameProfilesTest, ManyShortRunsEndOnTheProfileBeforeWithNoLeftovers) {
    // Started by a script: the exec of the file itself is what is matched.
    setGame(1, game_);
    start();
    QProcess loop;
    // For "sh -c" the argument after the script becomes $0, so the game's path reaches the loop
    // without being quoted into its text.
    loop.start(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"),
                QStringLiteral("i=0; while [ $i -lt 200 ]; do \"$0\" 0.01; i=$((i+1)); done"),
                QString::fromStdString(game_.string())});
    ASSERT_TRUE(loop.waitForStarted());
    // The sleeping alone takes 200 times 0.01 seconds, so 2 seconds, and starting 200 processes
    // comes on top; hence a limit of its own.
    ASSERT_TRUE(WaitFor([&] { return loop.state() == QProcess::NotRunning; }, 60000));
    // The end of the last run may be noticed after the shell has finished, so the following has to
    // run out before the final state is judged.
    ASSERT_TRUE(WaitFor([&] { return core().games.followedProcesses() == 0; }));
    EXPECT_TRUE(settlesOn(0));
    // Every switch to the game's profile was followed by one back.
    EXPECT_GE(profileWrites(), 2);
    // How many of the 200 runs lead to a switch depends on timing, so no exact count is expected.
    // Starting and ending on profile 0 with one write there and one back must leave an even
    // number.
    EXPECT_EQ(profileWrites() % 2, 0) << profileWrites();
    EXPECT_EQ(OpenDescriptors("[pidfd]"), 0);
}

}  // namespace
}  // namespace varkel::app
