// Runs the built varkelctl on good and bad files and checks its output, its
// exit status and that it never changes the file it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "macros/macro_table.h"
#include "profiles/profile_files.h"

// Each test works in a TempFolder of its own and passes arguments to Varkelctl(), which starts the
// tool as a child process and returns its exit status, stdout and stderr as one ToolRun.
// Successful runs are judged by parsing stdout as JSON or by comparing the written file with a
// record built in this process; failed ones mostly go through ExpectOneLineError(). The tool is
// found through VARKEL_PROGRAM_DIR, which must be set. The child inherits this process's
// environment through environ.
extern char** environ;

using namespace varkel;
using nlohmann::json;
using varkel::testing::ReadBytes;
using varkel::testing::ReadText;
using varkel::testing::TempFolder;
using varkel::testing::WriteBytes;

namespace {

struct ToolRun {
    // Stays -1 when the tool was not started, which matches neither the 0 nor the 1 that the tests
    // expect.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs varkelctl from the program folder with `args`, collecting its output
// in files of `folder`.
ToolRun Varkelctl(const TempFolder& folder, std::vector<std::string> args) {
    const char* programDir = std::getenv("VARKEL_PROGRAM_DIR");
    if (!programDir) {
        ADD_FAILURE() << "VARKEL_PROGRAM_DIR is not set";
        return {};
    }
    const std::string tool = std::string(programDir) + "/varkelctl";
    const auto outPath = folder / "stdout.txt";
    const auto errPath = folder / "stderr.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 of the child go to files, so no pipe can fill up and block it. O_TRUNC
    // matters because a test runs the tool several times in one folder: without it a short output
    // would keep the tail of a longer one.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn wants a null-terminated array of writable char pointers. They point into tool
    // and args, so both must stay unchanged until the spawn. args is taken by value, which gives
    // a.data() a private copy to point into.
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    ToolRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. Leaving here also keeps
    // waitpid from being called with a pid that was not filled in.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << tool;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus the signal number, as in a shell: SIGSEGV (11) gives 139,
    // so a crash cannot pass for the ordinary failure status 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

// Pointers cannot become uint8_t elements, so the braces select the iterator-pair constructor and
// copy the whole record.
std::vector<uint8_t> BytesOf(const ProfileRecord& r) { return {r.bytes(), r.bytes() + sizeof r}; }

// The index counts from 0 while the command line counts from 1, so profile 3 is Factory(2).
ProfileRecord Factory(int index) {
    ProfileRecord r;
    ResetRecord(r, index);
    return r;
}

// A failed command says why on one line and prints nothing else.
void ExpectOneLineError(const ToolRun& run, const std::string& what) {
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_TRUE(run.out.empty()) << what << ": " << run.out;
    // Must stop the function here: with empty text, size() - 1 wraps round to npos, which is also
    // what find() returns, and the next check would pass.
    ASSERT_FALSE(run.err.empty()) << what;
    // The first newline has to be the last character, which rules out both a second line and a
    // missing line end.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
    EXPECT_EQ(run.err.rfind("varkelctl: ", 0), 0u) << what << ": " << run.err;
}

}  // namespace

TEST(VarkelctlProfile, FactoryWritesTheFactoryRecord) {
    TempFolder folder;
    // Numbered 1 to 5, as the window shows them.
    for (int number = 1; number <= kProfileCount; ++number) {
        const auto file = folder / ("p" + std::to_string(number) + ".pro");
        const ToolRun run = Varkelctl(folder, {"profile", "factory", std::to_string(number), "-o", file.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadBytes(file), BytesOf(Factory(number - 1))) << number;
    }
    // The numbers just outside 1 to 5, a negative one and a word. All share one file name, so a
    // file left by one case would fail the later ones too.
    for (const char* bad : {"0", "6", "-1", "x"}) {
        const auto file = folder / "bad.pro";
        const ToolRun run = Varkelctl(folder, {"profile", "factory", bad, "-o", file.string()});
        EXPECT_EQ(run.status, 1) << bad;
        EXPECT_FALSE(std::filesystem::exists(file)) << bad;
    }
    // A file that cannot be written is named with the system's reason.
    const ToolRun unwritable =
        Varkelctl(folder, {"profile", "factory", "1", "-o", (folder / "no/such/folder.pro").string()});
    ExpectOneLineError(unwritable, "unwritable output");
    EXPECT_NE(unwritable.err.find("folder.pro: cannot be written: No such file or directory"), std::string::npos)
        << unwritable.err;
}

TEST(VarkelctlProfile, ShowDecodesEveryPart) {
    TempFolder folder;
    ProfileRecord r = Factory(2);
    r.programPath.setText(u"/usr/games/racer");
    r.launchPaths[1].setText(u"/usr/bin/calc");
    r.sendStrings[2].setText(u"héllo");
    FunctionRecord& macro = r.slots[3];
    macro.header.name.setText(u"Reload");
    macro.header.repeatCount = 3;
    macro.header.fixedDelay.set(20);
    // 0x80 is a flag on top of type 8; the output must split them into type 8 and
    // loopUntilPressFlag true.
    macro.block.functionType = 8 | 0x80;
    macro.block.functionCode = 7;
    macro.block.eventCount = 4;
    // The top two bits of an event give its kind: 00 press, 01 release, 11 delay, 10 reserved.
    // 0xC014 is thus a delay of 0x14 = 20, and 0x4004 releases what 0x0004 pressed.
    macro.block.events[0].set(0x0004);  // press A
    macro.block.events[1].set(0xC014);  // 20 ms
    macro.block.events[2].set(0x4004);  // release A
    macro.block.events[3].set(0x8004);  // reserved kind: has no name
    r.settings.block.gameModeOptions = kDisableAltTab | kSwapWasdArrows;
    // The map is flat with 18 columns to a row, so this is element 41; the output must show it as
    // blue[2][5].
    r.keyColours.maps[1].blue[2 * 18 + 5] = 0xAB;  // row 2, column 5
    r.customColours[2][6] = Rgb{1, 2, 3};
    r.repeatSpeed.set(17);
    SealRecord(r);
    // Has to follow SealRecord, which would replace the wrong value, and precede the new record
    // checksum, which must match the bytes as written.
    r.settings.checksum.set(0x1234);  // wrong inside, record checksum still right
    r.checksum.set(RecordChecksum(r));
    const auto file = folder / "show.pro";
    WriteBytes(file, r.bytes(), sizeof r);

    const ToolRun run = Varkelctl(folder, {"profile", "show", file.string()});
    // The wrong settings checksum does not make the command fail; it is reported as invalid in the
    // output.
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = json::parse(run.out);
    EXPECT_EQ(j["name"], "Default3");
    EXPECT_EQ(j["programPath"], "/usr/games/racer");
    // Slot 0 was left as the factory set it. The launch path set at index 1 and the string set at
    // index 2 must appear under the slots with those same indexes.
    EXPECT_EQ(j["slots"][0]["key"], "P1");
    EXPECT_EQ(j["slots"][0]["caption"], "www Home");
    EXPECT_EQ(j["slots"][0]["function"]["events"][0]["name"], "WWW Home");
    EXPECT_EQ(j["slots"][1]["launchPath"], "/usr/bin/calc");
    EXPECT_EQ(j["slots"][2]["sendString"], "héllo");

    const json& m = j["slots"][3];
    EXPECT_EQ(m["caption"], "Reload");
    EXPECT_EQ(m["macro"]["name"], "Reload");
    EXPECT_EQ(m["macro"]["repeatCount"], 3);
    EXPECT_EQ(m["function"]["type"], 8);
    EXPECT_EQ(m["function"]["loopUntilPressFlag"], true);
    ASSERT_EQ(m["function"]["events"].size(), 4u);
    EXPECT_EQ(m["function"]["events"][0]["kind"], "press");
    EXPECT_EQ(m["function"]["events"][0]["name"], "A");
    EXPECT_EQ(m["function"]["events"][1]["name"], "20 ms");
    EXPECT_EQ(m["function"]["events"][2]["kind"], "release");
    EXPECT_TRUE(m["function"]["events"][3]["name"].is_null());

    const json& s = j["settings"];
    // Brightness, light slot, effect names and colours were not set above, so these checks pin
    // factory values and change with them.
    EXPECT_EQ(s["brightness"], 4);
    EXPECT_EQ(s["activeLightSlot"], 3);
    EXPECT_EQ(s["slotEffect"][1]["name"], "Customize");
    EXPECT_EQ(s["gameModeOptions"]["disableAltTab"], true);
    // A flag left clear between two set ones shows that each bit is decoded separately.
    EXPECT_EQ(s["gameModeOptions"]["disableAltF4"], false);
    EXPECT_EQ(s["gameModeOptions"]["swapWasdArrows"], true);
    EXPECT_EQ(s["effectColours"]["10"][6], "#FFFFFF");
    EXPECT_EQ(s["twoColours"][1], "#FF7F00");

    ASSERT_EQ(j["keyColours"].size(), 4u);
    EXPECT_EQ(j["keyColours"][1]["blue"][2][5], 0xAB);
    EXPECT_EQ(j["keyColours"][1]["blue"][2].size(), 18u);
    EXPECT_EQ(j["customColours"][2][6], "#010203");
    EXPECT_EQ(j["repeatDelay"], 1);
    EXPECT_EQ(j["repeatSpeed"], 17);
    EXPECT_EQ(j["reserved"], "0A00000000260200000300000000");

    const json& c = j["checksums"];
    EXPECT_EQ(c["record"]["valid"], true);
    EXPECT_EQ(c["settingsArea"]["valid"], false);
    EXPECT_EQ(c["settingsArea"]["stored"], "0x1234");
    EXPECT_EQ(c["colourArea"]["valid"], true);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c["slotBlocks"][k]["valid"], true) << k;
}

TEST(VarkelctlProfile, BadFilesFailWithOneLineAndStayUnchanged) {
    TempFolder folder;
    std::vector<uint8_t> longer = BytesOf(Factory(0));
    longer.push_back(0);
    std::vector<uint8_t> shorter = BytesOf(Factory(0));
    shorter.resize(4000);
    std::vector<uint8_t> damaged = BytesOf(Factory(0));
    // Flips one bit and keeps the length, so the size alone cannot give this file away.
    damaged[13000] ^= 0x10;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"long.pro", longer}, {"short.pro", shorter}, {"empty.pro", {}}, {"damaged.pro", damaged}};

    for (const auto& c : cases) {
        const auto file = folder / c.name;
        WriteBytes(file, c.bytes.data(), c.bytes.size());
        ExpectOneLineError(Varkelctl(folder, {"profile", "show", file.string()}), c.name);
        EXPECT_EQ(ReadBytes(file), c.bytes) << c.name;
    }
    ExpectOneLineError(Varkelctl(folder, {"profile", "show", (folder / "missing.pro").string()}), "missing");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.pro"));
    // On Linux a folder can be opened for reading, so a successful open does not yet mean there is
    // a file to read.
    ExpectOneLineError(Varkelctl(folder, {"profile", "show", folder.path().string()}), "folder");
    // Nobody writes to this pipe. A plain blocking open would wait for a writer, and since
    // Varkelctl() waits without a time limit, the test would hang instead of failing.
    ASSERT_EQ(::mkfifo((folder / "pipe.pro").c_str(), 0600), 0);
    ExpectOneLineError(Varkelctl(folder, {"profile", "show", (folder / "pipe.pro").string()}), "pipe");
    ExpectOneLineError(Varkelctl(folder, {"macros", "show", (folder / "pipe.pro").string()}), "pipe");
}

TEST(VarkelctlMacros, ShowListsMacrosWithEventNames) {
    TempFolder folder;
    MacroTable table(MacroFilePath(folder.path()));
    const int row = table.addMacro();
    // The edits go through workingRecord and are expected under macro 0 below, so keep them
    // between the two addMacro calls.
    table.workingRecord.block.eventCount = 3;
    table.workingRecord.block.events[0].set(0x2001);  // left button down
    // 0x6001 is 0x2001 with the release bit 0x4000 added.
    table.workingRecord.block.events[1].set(0x6001);  // and up
    table.workingRecord.block.events[2].set(0x10E9);  // Volume+
    table.workingRecord.header.fixedDelay.set(50);
    ASSERT_TRUE(table.renameMacro(row, u"Click"));
    table.addMacro();
    // Rows count from 0, so the second macro is row 1.
    ASSERT_TRUE(table.renameMacro(1, u"Second"));
    ASSERT_TRUE(table.saveMacroFile());
    // Taken before the tool runs, to compare with the file afterwards.
    const auto before = ReadBytes(MacroFilePath(folder.path()));

    const ToolRun run = Varkelctl(folder, {"macros", "show", MacroFilePath(folder.path()).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = json::parse(run.out);
    EXPECT_EQ(j["valid"], true);
    EXPECT_EQ(j["count"], 2);
    ASSERT_EQ(j["macros"].size(), 2u);
    const json& first = j["macros"][0];
    EXPECT_EQ(first["macro"]["name"], "Click");
    EXPECT_EQ(first["macro"]["fixedDelay"], 50);
    EXPECT_EQ(first["macro"]["delaysRecorded"], true);
    EXPECT_EQ(first["function"]["code"], 7);
    ASSERT_EQ(first["function"]["events"].size(), 3u);
    EXPECT_EQ(first["function"]["events"][0]["name"], "Left");
    EXPECT_EQ(first["function"]["events"][0]["kind"], "press");
    EXPECT_EQ(first["function"]["events"][1]["kind"], "release");
    EXPECT_EQ(first["function"]["events"][2]["name"], "Volume+");
    EXPECT_EQ(j["macros"][1]["macro"]["name"], "Second");
    EXPECT_EQ(ReadBytes(MacroFilePath(folder.path())), before);
}

TEST(VarkelctlMacros, BadFilesFailWithOneLineAndStayUnchanged) {
    TempFolder folder;
    MacroTable table(MacroFilePath(folder.path()));
    table.addMacro();
    ASSERT_TRUE(table.saveMacroFile());
    const auto good = ReadBytes(MacroFilePath(folder.path()));
    // Guards the fixed offsets below: the checksum is the last two bytes, 29502 and 29503, and
    // covers everything before them.
    ASSERT_EQ(good.size(), 29504u);

    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> tooMany = good;
    // The macro count is in the first two bytes, low byte first. It must be changed before the sum
    // is taken.
    tooMany[0] = 101;
    tooMany[1] = 0;
    uint16_t sum = Checksum16(tooMany.data(), 29502);  // a matching checksum: only the count is wrong
    // The sum is stored low byte first: 0x1234 would be written as 0x34, 0x12.
    tooMany[29502] = static_cast<uint8_t>(sum);
    tooMany[29503] = static_cast<uint8_t>(sum >> 8);
    std::vector<uint8_t> changed = good;
    // One flipped bit with the old checksum left in place, so length and count are still right.
    changed[1234] ^= 0x01;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"short.qrx", shorter}, {"long.qrx", longer}, {"count101.qrx", tooMany}, {"changed.qrx", changed}};

    for (const auto& c : cases) {
        const auto file = folder / c.name;
        WriteBytes(file, c.bytes.data(), c.bytes.size());
        ExpectOneLineError(Varkelctl(folder, {"macros", "show", file.string()}), c.name);
        EXPECT_EQ(ReadBytes(file), c.bytes) << c.name;
    }
    ExpectOneLineError(Varkelctl(folder, {"macros", "show", (folder / "missing.qrx").string()}), "missing");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.qrx"));
}
