// The device link against varkel-sim over its socket, as a separate process:
// connection, a profile write checked on the wire and read back, and the
// keyboard going away.
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "device/report_trace.h"

namespace varkel::testing {
namespace {

// Runs the simulator for as long as the object lives. The constructor only asks for the start, so
// a test must check started() before relying on the process.
class SimProcess {
public:
    explicit SimProcess(const TempFolder& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The simulator has to get the same runtime folder as this process, or the two would look
        // for the socket in different places.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder.path().string()));
        process_.setProcessEnvironment(env);
        // The folder comes from the environment; with the variable unset the path would be just
        // /varkel-sim and the start would fail in started().
        process_.setProgram(QString::fromLocal8Bit(qgetenv("VARKEL_PROGRAM_DIR")) + QStringLiteral("/varkel-sim"));
        process_.setArguments({QStringLiteral("--state"), QString::fromStdString((folder / "sim.mem").string())});
        process_.start();
    }
    ~SimProcess() {
        // A test that ended early can leave the process running, so it is killed and waited for
        // before the QProcess is destroyed.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool started() { return process_.waitForStarted(5000); }
    void stop() { process_.terminate(); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

// A temporary XDG_RUNTIME_DIR for this process and the simulator, set
// before the device list looks for its folder.
struct RuntimeFolder : TempFolder {
    // This changes the environment of the whole test process, and the value stays after the folder
    // object is gone.
    RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path().string())); }
};

struct SimSocketTest : ::testing::Test {
    SimSocketTest() { rig.startTrace(); }
    int countLines(const QString& part) const {
        return static_cast<int>(
            std::count_if(rig.lines.begin(), rig.lines.end(), [&](const QString& l) { return l.contains(part); }));
    }

    // Declared before the rig, so that the variable is set by the time the rig builds its device
    // list.
    RuntimeFolder runtime;
    // With hidraw off, a real keyboard plugged into the machine is not picked up.
    StackRig rig{hid::DeviceListOptions{.hidraw = false, .virtualDevices = true}, 2000};
};

TEST_F(SimSocketTest, ConnectsWritesReadsBackAndNoticesRemoval) {
    SimProcess sim(runtime);
    ASSERT_TRUE(sim.started());
    rig.list.enumerateNow();
    ASSERT_TRUE(WaitFor([&] { return rig.connection.present(); }, 10000));
    EXPECT_TRUE(rig.connection.matrixValid());
    EXPECT_EQ(rig.connection.firmwareVersion(), QStringLiteral("1.10"));
    EXPECT_TRUE(ImageChecksumsValid(rig.profiles.image()));
    EXPECT_EQ(countLines(QStringLiteral("| 0x02")), 0);  // a clean keyboard gets nothing written

    // The lines of the connection are dropped, so the counts below belong to the write alone.
    rig.lines.clear();
    rig.profiles.EditEdited([&](ProfileRecord& r) { r.keyColours.maps[1].blue[7] = 0x99; });
    ASSERT_TRUE(rig.profileCommands.Apply(false).done());
    EXPECT_EQ(countLines(QStringLiteral("out      09 02 ")), 1);
    // One changed colour sends the whole area of 1298 bytes, which is 22 chunks of 59. With the
    // begin and end commands that makes 24 reports.
    EXPECT_EQ(countLines(QStringLiteral("out      09 05 ")), 22);
    EXPECT_EQ(countLines(QStringLiteral("out      09 07 ")), 1);
    EXPECT_EQ(countLines(QStringLiteral(" out ")), 24);

    DeviceImage before = rig.profiles.image();
    // The image is emptied first, so the comparison can succeed only with bytes that came back
    // from the simulator.
    rig.profiles.imageForReads() = DeviceImage{};
    ASSERT_EQ(device::ReadKeyboardImage(rig.link, rig.profiles.imageForReads()), device::CommandResult::Acked);
    EXPECT_TRUE(rig.profiles.image() == before);
    EXPECT_EQ(rig.profiles.image().colours.maps[1].blue[7], 0x99);

    sim.stop();
    // The link learns of the ended process through events, so the test waits for it before
    // checking that commands fail.
    ASSERT_TRUE(WaitFor([&] { return !rig.connection.present(); }, 10000));
    EXPECT_EQ(rig.link.SendCommand(device::kGetState), device::CommandResult::Removed);
}

}  // namespace
}  // namespace varkel::testing
