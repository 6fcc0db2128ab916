// varkelctl against the running program on a private bus: the commands go
// through the program's service, and its JSON and exit statuses are what
// the README says.
#include "service_fixture.h"

#include <QProcess>

#include <nlohmann/json.hpp>

#include "keys/key_actions.h"
#include "lighting/effects.h"
#include "support/temp_folder.h"

namespace varkel::app {
namespace {

using nlohmann::json;

// Runs varkelctl as a separate process against a KeyboardService living in the test process, then
// compares its exit status and output, the simulated keyboard's memory and the program's profiles.
// A run points the child at the private bus and waits with the event loop turning, since the
// service answers from that loop. The fixture's SetUp publishes the service and switches on
// recording before a test body starts, so wire() leaves start-up traffic out. The last test takes
// the service off the bus to see how the tool manages alone.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class VarkelctlThroughProgram : public KeyboardServiceTest {
protected:
    // Starts varkelctl on the test's bus.
    void start(QProcess& tool, const QStringList& arguments) {
        // The child inherits the whole environment with just the bus address replaced, so that its
        // session bus is the test's and not the desktop's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        tool.setProcessEnvironment(environment);
        // With VARKEL_PROGRAM_DIR unset, qgetenv gives an empty array, the path becomes /varkelctl
        // at the root and the start fails.
        tool.start(QString::fromLocal8Bit(qgetenv("VARKEL_PROGRAM_DIR")) + QStringLiteral("/varkelctl"), arguments);
    }
    // Runs it to the end; the program answers meanwhile.
    ToolRun run(const QStringList& arguments) {
        QProcess tool;
        start(tool, arguments);
        // A blocking waitForFinished would also stop the service the tool is waiting for, as both
        // share this thread. EXPECT and not ASSERT, which cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000));
        // An exit code means something only after a normal exit; a crash gives -1, which no test
        // expects.
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput().toStdString(),
                tool.readAllStandardError().toStdString()};
    }
};

TEST_F(VarkelctlThroughProgram, ProfileSelectGoesThroughTheProgram) {
    // The local variable hides the method of the same name, hence this->. The tool counts profiles
    // from 1 and the program from 0, so 2 here is index 1 below.
    const ToolRun run = this->run({QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("2")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    // Compares the whole image. The fixture gave profile k the value 0x10 + k in red[5], so index
    // 1 shows 0x11 and no other profile can match.
    EXPECT_TRUE(keyboardHolds(1));
    EXPECT_EQ(core().profiles.currentProfile(), 1);
    EXPECT_EQ(core().profiles.homeProfile(), 1);
    // It was not refused as in use: the program wrote it.
    EXPECT_EQ(wire().front(), "02");
}

TEST_F(VarkelctlThroughProgram, StatusPrintsTheProgramsStateWithItsSchema) {
    // Index 2 in the program is number 3 to the tool, still at position 2 of the printed list.
    core().profiles.ChangeAsLoaded(2, [&](ProfileRecord& r) { r.name.setText(u"Racing"); });
    const ToolRun run = this->run({QStringLiteral("status")});
    ASSERT_EQ(run.status, 0) << run.err;
    const json status = json::parse(run.out);
    EXPECT_EQ(status["schema"], 1);
    EXPECT_EQ(status["program"], true);
    EXPECT_EQ(status["keyboard"]["connected"], true);
    EXPECT_EQ(status["keyboard"]["firmware"], "1.10");
    EXPECT_EQ(status["profiles"]["current"], 1);
    // ASSERT, because indexing a const json array past its end is undefined.
    ASSERT_EQ(status["profiles"]["list"].size(), 5u);
    EXPECT_EQ(status["profiles"]["list"][2]["number"], 3);
    EXPECT_EQ(status["profiles"]["list"][2]["name"], "Racing");
    // The expected values come from the program's own profile 0, the current one, so the test
    // holds whatever the default lighting is.
    const SettingsBlock& block = core().profiles.profile(0).settings.block;
    EXPECT_EQ(status["lighting"]["brightness"], block.brightness);
    ASSERT_EQ(status["lighting"]["slots"].size(), 4u);
    EXPECT_EQ(status["lighting"]["slots"][0]["effect"], block.slotEffect[0]);
}

TEST_F(VarkelctlThroughProgram, WatchPrintsALinePerChangeUntilInterrupted) {
    QProcess watch;
    start(watch, {QStringLiteral("watch")});
    std::vector<json> lines;
    // canReadLine holds back a line that is still being written, so the parser gets complete JSON
    // only. The lines add up over the polls, as each poll reads just what has come since the one
    // before.
    const auto readLines = [&] {
        while (watch.canReadLine()) lines.push_back(json::parse(watch.readLine().toStdString()));
        return lines.size();
    };
    // The first line tells the state at the start, with nothing changed. It has to be in before
    // the profile key below, or that change could already be part of it.
    ASSERT_TRUE(WaitFor([&] { return readLines() >= 1; }, 10000)) << watch.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0]["changed"], json::array());
    EXPECT_EQ(lines[0]["profiles"]["current"], 1);
    // A profile key on the keyboard.
    core().keyActions.performKeyAction(kActionProfileUp);
    // Waits for the state as well as the count, since a line for some other change may come first.
    // Profile up takes the current number from 1 to 2.
    ASSERT_TRUE(WaitFor([&] { return readLines() >= 2 && lines.back()["profiles"]["current"] == 2; }, 10000));
    EXPECT_EQ(lines.back()["schema"], 1);
    EXPECT_NE(std::find(lines.back()["changed"].begin(), lines.back()["changed"].end(), "profiles"),
              lines.back()["changed"].end());
    // On Unix this sends SIGTERM. A process killed by the signal would report CrashExit, so the
    // normal exit with 0 shows that watch ends by itself.
    watch.terminate();
    ASSERT_TRUE(WaitFor([&] { return watch.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0);
}

TEST_F(VarkelctlThroughProgram, LightingAndKeysSetReachTheKeyboard) {
    ToolRun run = this->run({QStringLiteral("lighting"), QStringLiteral("set"), QStringLiteral("1"),
                             QStringLiteral("--brightness"), QStringLiteral("2")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Read without a further wait: the write must be done by the time the tool exits.
    EXPECT_EQ(rig_.model.image().settings.block.brightness, 2);
    run = this->run({QStringLiteral("keys"), QStringLiteral("set"), QStringLiteral("3"), QStringLiteral("KEY_ESC=#ff0000")});
    ASSERT_EQ(run.status, 0) << run.err;
    ProfileRecord held{};
    CopyImageToRecord(rig_.model.image(), held);
    // The tool takes red first, while the program keeps red in the low byte, so #ff0000 reads back
    // as 0x0000FF. The tool's 3 is index 2 here.
    EXPECT_EQ(keyColour(held, core().leds.matrix(), 2, keyIndexOfControl("KEY_ESC")), 0x0000FFu);
}

TEST_F(VarkelctlThroughProgram, RefusalsEndWithTheirStatusAndChangeNothing) {
    struct Case {
        QStringList arguments;
        int status;
    };
    // Two numbers lie one past the end: profile 6 of five and slot 5 of four. The last two cases
    // are an unknown key name and a colour not written as #rrggbb.
    const std::vector<Case> cases = {
        {{QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("6")}, 1},  // a usage error
        {{QStringLiteral("lighting"), QStringLiteral("set"), QStringLiteral("1"), QStringLiteral("--speed"), QStringLiteral("9")}, 4},
        {{QStringLiteral("lighting"), QStringLiteral("set"), QStringLiteral("5"), QStringLiteral("--effect"), QStringLiteral("1")}, 4},
        {{QStringLiteral("keys"), QStringLiteral("set"), QStringLiteral("1"), QStringLiteral("KEY_NOPE=#000000")}, 4},
        {{QStringLiteral("keys"), QStringLiteral("set"), QStringLiteral("1"), QStringLiteral("KEY_ESC=red")}, 4},
    };
    // A copy from before the runs. SameRecords compares both the shown and the stored record of
    // each profile with it, so a change to either one is noticed.
    const ProfileSet before = core().profiles;
    for (const Case& c : cases) {
        const ToolRun run = this->run(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(QLatin1Char(' ')).toStdString() << ": " << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(SameRecords(core().profiles, before));
}

TEST_F(VarkelctlThroughProgram, DeviceReadGoesThroughTheProgram) {
    testing::TempFolder folder;
    const std::string image = (folder / "image.bin").string();
    const ToolRun run = this->run({QStringLiteral("device"), QStringLiteral("read"), QStringLiteral("-o"),
                                   QString::fromStdString(image)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("image: valid"), std::string::npos) << run.out;
    const std::vector<uint8_t> bytes = testing::ReadBytes(image);
    ASSERT_EQ(bytes.size(), sizeof(DeviceImage));
    EXPECT_EQ(std::memcmp(bytes.data(), &rig_.model.image(), sizeof(DeviceImage)), 0);
}

TEST_F(VarkelctlThroughProgram, DeviceApplyAndResetGoThroughTheProgram) {
    testing::TempFolder folder;
    ProfileRecord record{};
    ResetRecord(record, 3);
    record.keyColours.maps[1].green[4] = 0x6B;
    // Sealed after the edit and before the write, so that the file, and the stored record compared
    // with it below, are of the finished record.
    SealRecord(record);
    const auto file = folder / "apply.pro";
    testing::WriteBytes(file, record.bytes(), sizeof record);
    ToolRun run = this->run({QStringLiteral("device"), QStringLiteral("apply"), QString::fromStdString(file.string())});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(rig_.model.image().colours.maps[1].green[4], 0x6B);
    EXPECT_EQ(std::memcmp(&core().profiles.stored(0), &record, sizeof record), 0);  // kept by the program

    // The reset puts the factory image into the keyboard but leaves the program's stored profile
    // as the apply made it.
    run = this->run({QStringLiteral("device"), QStringLiteral("reset")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("image: valid"), std::string::npos) << run.out;
    EXPECT_TRUE(rig_.model.image() == sim::FirmwareModel::FactoryImage());
    EXPECT_EQ(std::memcmp(&core().profiles.stored(0), &record, sizeof record), 0);
}

// varkelctl killed while its call waits behind a job of the program: the
// call is dropped and nothing changes.
TEST_F(VarkelctlThroughProgram, AToolKilledWhileItsCallWaitsChangesNothing) {
    QProcess tool;
    // Polls from inside the job through the link's own pause and gives up after 5000 rounds. The
    // final done() tells success from running out of rounds.
    const auto pauseUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) core().link.pause(2);
        return done();
    };
    bool waited = false;
    bool dropped = false;
    // The job keeps the link busy, so the tool's select must queue and waitingCalls rises to 1.
    // The kill comes only then, or there would be no waiting call to drop. The count falls back to
    // 0 while the job still runs, so the call was removed and not carried out.
    core().link.runJob([&] {
        start(tool, {QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("5")});
        waited = pauseUntil([&] { return service_->waitingCalls() == 1; });
        tool.kill();
        dropped = pauseUntil([&] { return service_->waitingCalls() == 0; });
    });
    EXPECT_TRUE(waited);
    EXPECT_TRUE(dropped);
    ASSERT_TRUE(WaitFor([&] { return core().link.idle() && tool.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(wire().empty());
    EXPECT_EQ(core().profiles.currentProfile(), 0);
}

// With no program on the bus, status tells the keyboard alone and the
// commands that change the program's profiles say that it does not run.
TEST_F(VarkelctlThroughProgram, WithNoProgramStatusSaysSoAndSettersEndWithTheirStatus) {
    service_.reset();
    // The name must be gone from the bus before the tool starts, or it would still find a service.
    ASSERT_TRUE(WaitFor([&] { return !client_.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName)); }));
    ToolRun run = this->run({QStringLiteral("status")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["program"], false);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("watch")},
          QStringList{QStringLiteral("lighting"), QStringLiteral("set"), QStringLiteral("1"), QStringLiteral("--brightness"), QStringLiteral("2")}}) {
        run = this->run(arguments);
        // Status 5 sets a program that does not run apart from the 1 and 4 of refused arguments.
        EXPECT_EQ(run.status, 5) << arguments.join(QLatin1Char(' ')).toStdString() << ": " << run.err;
    }
}

}  // namespace
}  // namespace varkel::app
