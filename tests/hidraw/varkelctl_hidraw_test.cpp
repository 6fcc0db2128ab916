// varkelctl on the real path: the built tool, run in a program folder of its
// own with the keyboard fixture, lists, refuses and writes through hidraw.
#include "support/keyboard_fixture.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hidraw/node_refusals.h"
#include "profiles/profile_files.h"
#include "support/temp_folder.h"

// The tool is started with this environment, so the XDG_RUNTIME_DIR that Tool sets in the test
// process reaches it.
extern char** environ;

namespace varkel::testing {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the tool could not be started, which matches neither of the exit
// statuses the tests expect, 0 and 1.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    std::chrono::steady_clock::time_point ended;
};

// varkelctl copied into a portable program folder of its own, so that a
// test sees every file the tool could change; no virtual devices.
class Tool {
public:
    Tool() {
        const fs::path built = std::getenv("VARKEL_PROGRAM_DIR");
        fs::create_directories(folder_ / "program");
        for (const char* name : {"varkelctl", "config-set.ini"})
            fs::copy_file(built / name, folder_ / "program" / name);
        // The runtime folder lies beside the program folder, so whatever is put there does not
        // show up in programFiles().
        fs::create_directories(folder_ / "runtime");
        setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
    }

    // Blocks until the tool has ended. Every call selects the same keyboard: {"list"} becomes
    // device --vid 3F1A --pid 0B77 list.
    ToolRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"device", "--vid", "3F1A", "--pid", "0B77"});
        const std::string tool = (folder_ / "program/varkelctl").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC matters because one Tool can run many times: without it a short output would
        // keep the tail of a longer earlier one. Both output files lie outside the program folder.
        posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The array holds pointers into tool and args, so neither may change or go away before the
        // spawn. It must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ToolRun result;
        pid_t pid = 0;
        if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << tool;
            return result;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        // Taken as soon as the wait returns and before the output is read, so reading the files
        // does not count towards the time the tool took to end.
        result.ended = std::chrono::steady_clock::now();
        // A tool killed by a signal gets 128 plus the signal's number, as in a shell: SIGSEGV, 11,
        // gives 139, so a crash cannot pass for an ordinary failure with status 1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = ReadText(folder_ / "out.txt");
        result.err = ReadText(folder_ / "err.txt");
        return result;
    }

    // Every file of the program folder with its bytes.
    std::map<std::string, std::vector<uint8_t>> programFiles() const {
        std::map<std::string, std::vector<uint8_t>> files;
        // With the path as key, comparing two of these maps reveals added, removed and changed
        // files. Folders themselves are not recorded, so a new empty one goes unnoticed.
        for (const auto& entry : fs::recursive_directory_iterator(folder_ / "program"))
            if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path());
        return files;
    }
    fs::path path(const std::string& name) const { return folder_ / name; }

private:
    TempFolder folder_;
};

// Gives the text from the first match of start up to the end of that line. In "ab: x\ncd: y\n",
// "cd" is found at 6 and the next line break at 11, which gives the five characters "cd: y".
// Without a match the result is empty, and a search in it then fails the caller's check.
std::string LineOf(const std::string& text, const std::string& start) {
    const size_t at = text.find(start);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find('\n', at) - at);
}

TEST(VarkelctlHidraw, ListShowsWhyTheKeyboardCannotBeOpened) {
    SKIP_WITHOUT_FIXTURE();
    struct Case {
        int error;
        std::string says;
    };
    for (const Case& c : {Case{0, "KEYBOARD"}, Case{EACCES, "KEYBOARD, cannot be opened: permission denied: the udev rule"},
                          Case{EBUSY, "KEYBOARD, cannot be opened: busy"}}) {
        SCOPED_TRACE(c.says);
        KeyboardFixture keyboard;
        keyboard.failOpens(c.error);
        keyboard.plug();
        keyboard.plugOtherDevice();
        Tool tool;
        const ToolRun run = tool.run({"list"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string vendor = LineOf(run.out, KeyboardFixture::kVendorNode);
        EXPECT_NE(vendor.find("usage FF19:FF19"), std::string::npos) << vendor;
        EXPECT_NE(vendor.find(c.says), std::string::npos) << vendor;
        // Compares two truths: the udevadm hint has to be there for EACCES and has to be absent
        // for a busy or an openable keyboard.
        EXPECT_EQ(vendor.find("udevadm") != std::string::npos, c.error == EACCES) << vendor;
        EXPECT_NE(LineOf(run.out, KeyboardFixture::kBootNode).find("not the keyboard"), std::string::npos) << run.out;
        EXPECT_NE(LineOf(run.out, KeyboardFixture::kOtherNode).find("not the keyboard"), std::string::npos) << run.out;
        // Only the keyboard's vendor interface is ever opened, and only to
        // see whether it can be.
        for (const NodeOpen& open : keyboard.opens()) EXPECT_EQ(open.node, "hidraw1");
    }
}

TEST(VarkelctlHidraw, ApplyWritesTheProfileIntoTheKeyboard) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    keyboard.plug();
    Tool tool;
    ProfileRecord record;
    ResetRecord(record, 2);
    // The value is set before SealRecord, so the sealed record already holds it. It is looked for
    // by itself in the keyboard's image below.
    record.keyColours.maps[1].red[3] = 0x31;
    SealRecord(record);
    WriteBytes(tool.path("p.pro"), record.bytes(), sizeof record);

    const ToolRun run = tool.run({"apply", tool.path("p.pro").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("profile written"), std::string::npos);
    keyboard.withModel([&](sim::FirmwareModel& m) {
        // A comparison of raw bytes over the size of the record's maps, so the image must lay them
        // out as the record does.
        EXPECT_EQ(std::memcmp(&m.image().colours.maps, &record.keyColours.maps, sizeof record.keyColours.maps), 0);
        EXPECT_EQ(m.image().colours.maps[1].red[3], 0x31);
    });
    // The number of output reports in one full write. The removal test below counts its commands
    // up to the same 47, so the two must change together.
    EXPECT_EQ(keyboard.outputReports(), 47);
}

// The keyboard removed at each command of a full write: the tool ends at
// once with the reason, and no file changes. The table goes to the output.
TEST(VarkelctlHidraw, RemovalAtEachCommandOfAFullWriteEndsTheTool) {
    SKIP_WITHOUT_FIXTURE();
    // One Tool serves all the runs while each pass makes a new keyboard, so the file comparison at
    // the end covers every removal.
    Tool tool;
    ProfileRecord record;
    ResetRecord(record, 1);
    SealRecord(record);
    WriteBytes(tool.path("p.pro"), record.bytes(), sizeof record);
    const auto filesBefore = tool.programFiles();
    const auto profileBefore = ReadBytes(tool.path("p.pro"));

    std::printf("command  exit  removal to exit (ms)  message\n");
    double slowestMs = 0;
    // Commands count from 1, and the one at which the keyboard goes is not counted as received:
    // removal at 1 leaves 0 reports, removal at 47 leaves 46.
    for (int n = 1; n <= 47; ++n) {
        SCOPED_TRACE("removed at command " + std::to_string(n));
        KeyboardFixture keyboard;
        keyboard.plug();
        keyboard.unplugAtOutput(n);
        const ToolRun run = tool.run({"apply", tool.path("p.pro").string()});
        // Has to hold before removedAt() is used, since without a removal there is no moment to
        // measure from.
        ASSERT_TRUE(keyboard.unpluggedByFault());
        // The time is only printed and kept for the slowest line; no limit is checked.
        const double ms = std::chrono::duration<double, std::milli>(run.ended - keyboard.removedAt()).count();
        slowestMs = std::max(slowestMs, ms);
        const std::string message = run.err.substr(0, run.err.find('\n'));
        std::printf("%7d  %4d  %20.1f  %s\n", n, run.status, ms, message.c_str());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("the keyboard was removed"), std::string::npos) << run.err;
        EXPECT_EQ(keyboard.outputReports(), n - 1);
    }
    std::printf("slowest: %.1f ms from removal to exit\n", slowestMs);
    EXPECT_EQ(tool.programFiles(), filesBefore);
    EXPECT_EQ(ReadBytes(tool.path("p.pro")), profileBefore);
}

class VarkelctlNodeRefusal : public ::testing::TestWithParam<NodeRefusal> {};

// The keyboard refuses a request while it is being opened or first read:
// the tool ends with the reason and status 1, and the next run reads it.
TEST_P(VarkelctlNodeRefusal, EndsWithTheReasonAndTheNextRunReads) {
    SKIP_WITHOUT_FIXTURE();
    const NodeRefusal& refusal = GetParam();
    KeyboardFixture keyboard;
    keyboard.plug();
    keyboard.failRequest(refusal.request, refusal.error, refusal.removes);
    Tool tool;
    const ToolRun refused = tool.run({"read"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    // A request refused after the open is expected to read as a removal, whatever the refusal's
    // error. Within the open, the text depends on whether the refusal also removes the keyboard;
    // if not, the refusal's own failure text follows.
    const std::string says = !RefusedInTheOpen(refusal) ? "reading the memory: the keyboard was removed"
                             : refusal.removes          ? "/dev/hidraw1: the keyboard was removed"
                                                        : "/dev/hidraw1: the keyboard cannot be opened: " + refusal.openFailure();
    EXPECT_NE(refused.err.find(says), std::string::npos) << refused.err;
    EXPECT_EQ(keyboard.plugged(), !refusal.removes);

    // Puts the keyboard back where the refusal took it away. The same Tool runs again, so anything
    // the refused run left in its folders is there for this one.
    keyboard.plug();
    const ToolRun next = tool.run({"read"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find("image: valid"), std::string::npos) << next.out;
}

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, VarkelctlNodeRefusal, ::testing::ValuesIn(kNodeRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varkel::testing
