// The device link against varkel-sim over its socket, as a separate process:
// connection, a profile write checked on the wire and read back, and the
// keyboard going away.
#include "link_rig.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "device/report_trace.h"

namespace varkel::testing {
namespace {

class SimProcess {
public:
    explicit SimProcess(const TempFolder& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder.path().string()));
        process_.setProcessEnvironment(env);
        process_.setProgram(QString::fromLocal8Bit(qgetenv("VARKEL_PROGRAM_DIR")) + QStringLiteral("/varkel-sim"));
        process_.setArguments({QStringLiteral("--state"), QString::fromStdString((folder / "sim.mem").string())});
        process_.start();
    }
    ~SimProcess() {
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
    RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path().string())); }
};

struct SimSocketTest : ::testing::Test {
    SimSocketTest()
        : app(CoreApp()),
          store(program.path(), profiles),
          macros(store),
          list(hid::DeviceListOptions{.hidraw = false, .virtualDevices = true}),
          link(profiles, device::LinkOptions{2000}),
          leds(link, profiles),
          sync(link, leds, profiles, macros, keyRepeat, &store),
          connection(list, link, leds, sync, profiles, device::ConnectionOptions{0x3F1A, 0x0B77, 0}),
          trace([this](const QString& line) { lines.push_back(line); }) {
        store.LoadProfiles(-1);
        link.setTrace(&trace);
        link.setReady(true);
    }
    int countLines(const QString& part) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); }));
    }

    QCoreApplication& app;
    RuntimeFolder runtime;
    TempFolder program;
    ProfileSet profiles;
    ProfileStore store;
    MacroTable macros;
    FakeKeyRepeat keyRepeat;
    hid::DeviceList list;
    device::DeviceLink link;
    device::KeyboardLeds leds;
    device::ProfileSync sync;
    device::KeyboardConnection connection;
    std::vector<QString> lines;
    device::ReportTrace trace;
};

TEST_F(SimSocketTest, ConnectsWritesReadsBackAndNoticesRemoval) {
    SimProcess sim(runtime);
    ASSERT_TRUE(sim.started());
    list.enumerateNow();
    ASSERT_TRUE(WaitFor([&] { return connection.present(); }, 10000));
    EXPECT_TRUE(connection.matrixValid());
    EXPECT_EQ(connection.firmwareVersion(), QStringLiteral("1.10"));
    EXPECT_TRUE(ImageChecksumsValid(profiles.image));
    EXPECT_EQ(countLines(QStringLiteral("| 0x02")), 0);  // a clean keyboard gets nothing written

    lines.clear();
    profiles.edited().keyColours.maps[1].blue[7] = 0x99;
    ASSERT_TRUE(sync.WriteProfileToDevice(true, false));
    EXPECT_EQ(countLines(QStringLiteral("out      09 02 ")), 1);
    EXPECT_EQ(countLines(QStringLiteral("out      09 05 ")), 22);
    EXPECT_EQ(countLines(QStringLiteral("out      09 07 ")), 1);
    EXPECT_EQ(countLines(QStringLiteral(" out ")), 24);

    DeviceImage before = profiles.image;
    profiles.image = DeviceImage{};
    ASSERT_EQ(device::ReadKeyboardImage(link, profiles.image), device::CommandResult::Acked);
    EXPECT_TRUE(profiles.image == before);
    EXPECT_EQ(profiles.image.colours.maps[1].blue[7], 0x99);

    sim.stop();
    ASSERT_TRUE(WaitFor([&] { return !connection.present(); }, 10000));
    EXPECT_EQ(link.SendCommand(device::kGetState), device::CommandResult::Removed);
}

}  // namespace
}  // namespace varkel::testing
