// The program itself ("varkel Hide") on the real path: the keyboard fixture
// in this process, the program in its own with the preloads inherited, its
// report trace on standard error.
#include "support/keyboard_fixture.h"
#include "support/private_session_bus.h"
#include "support/status_notifier_host.h"
#include "support/x_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "hidraw/node_refusals.h"
#include "profiles/profile_edits.h"
#include "profiles/profile_files.h"
#include "profiles/profile_store.h"
#include "profiles/profile_record.h"
#include "support/qt_app.h"

namespace varkel::testing {
namespace {

// A portable program folder with the trace on standard error, and a runtime
// folder of its own (no virtual devices but the ones the test starts).
class Program {
public:
    Program() {
        CoreApp();
        const QDir built(QString::fromLocal8Bit(qgetenv("VARKEL_PROGRAM_DIR")));
        QDir root(work_.path());
        root.mkpath(QStringLiteral("program"));
        root.mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QDir program(root.filePath(QStringLiteral("program")));
        for (const char* name : {"varkel", "varkel-sim", "Icon.ico", "IconUnplug.ico"})
            QFile::copy(built.filePath(QLatin1String(name)), program.filePath(QLatin1String(name)));
        QFile::link(built.filePath(QStringLiteral("skins")), program.filePath(QStringLiteral("skins")));
        QFile factory(built.filePath(QStringLiteral("config-set.ini")));
        QFile copy(program.filePath(QStringLiteral("config-set.ini")));
        if (factory.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(factory.readAll() + "\nTrace=2\n");
        folder_ = program.path();
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    ~Program() {
        for (QProcess* p : {&varkel_, &sim_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
    }

    bool startSimulatedKeyboard() {
        sim_.setProcessEnvironment(environment_);
        sim_.setProcessChannelMode(QProcess::MergedChannels);
        sim_.start(folder_ + QStringLiteral("/varkel-sim"), {QStringLiteral("--memory-only")});
        QByteArray output;
        return WaitFor([&] { return (output += sim_.readAll()).contains("plugged in at"); }, 10000);
    }
    // On the X server `display`, with the session bus at `busAddress`: the
    // tray there is the bus's (a StatusNotifierItem), as on most desktops.
    void useTray(const std::string& display, const QString& busAddress) {
        environment_.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    }
    void start() {
        varkel_.setProcessEnvironment(environment_);
        varkel_.start(folder_ + QStringLiteral("/varkel"), {QStringLiteral("Hide")});
    }
    // Waits until the trace holds `text` `times` times and has then been
    // quiet for a second (the connection's jobs are over).
    bool waitForTrace(const QString& text, int limitMs = 20000, int times = 1) {
        QElapsedTimer quiet;
        quiet.start();
        return WaitFor(
            [&] {
                const QByteArray more = varkel_.readAllStandardError();
                if (!more.isEmpty()) quiet.restart();
                trace_ += QString::fromUtf8(more);
                return trace_.count(text) >= times && quiet.elapsed() > 1000;
            },
            limitMs);
    }
    const QString& trace() const { return trace_; }
    // Empty while the program runs; else how it ended.
    std::string ending() const {
        if (varkel_.state() != QProcess::NotRunning) return {};
        if (varkel_.exitStatus() == QProcess::CrashExit) return "it crashed";
        return "it ended with status " + std::to_string(varkel_.exitCode());
    }
    std::filesystem::path folder() const { return folder_.toStdString(); }

private:
    QTemporaryDir work_;
    QString folder_;
    QProcessEnvironment environment_;
    QProcess sim_;
    QProcess varkel_;
    QString trace_;
};

// What the program sent, from its trace: output and feature-write reports
// whole, feature reads by their id (their answers hold the live LEDs).
QStringList Requests(const QString& trace) {
    QStringList requests;
    for (const QString& line : trace.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 3) continue;
        const QString& direction = fields[1];
        if (direction == QLatin1String("out") || direction == QLatin1String("set"))
            requests << line.mid(line.indexOf(direction)).simplified();
        else if (direction == QLatin1String("get"))
            requests << QStringLiteral("get") + line.mid(line.indexOf(QLatin1Char('|')));
    }
    return requests;
}

// Key P1 of the keyboard's stored profile: the next profile. The program
// takes it into its current profile when it reads the keyboard.
void MakeP1TheProfileCycleKey(KeyboardFixture& keyboard) {
    keyboard.withModel([](sim::FirmwareModel& m) {
        DeviceImage image = m.image();
        FunctionBlock& block = image.slots[0].block;
        block.functionType = 9;
        block.eventCount = 1;
        block.events[0].set(0x30F1);
        image.slots[0].checksum.set(Checksum16(reinterpret_cast<const uint8_t*>(&block), sizeof block));
        m.setImage(image);
        m.setRecording(true);
    });
}

DeviceImage KeyboardMemory(KeyboardFixture& keyboard) {
    DeviceImage image{};
    keyboard.withModel([&](sim::FirmwareModel& m) { image = m.image(); });
    return image;
}

TEST(ProgramHidraw, ConnectsWithTheSimulatedKeyboardsRequestsAndWritesNothing) {
    SKIP_WITHOUT_FIXTURE();
    QStringList simulated;
    {
        Program program;
        ASSERT_TRUE(program.startSimulatedKeyboard());
        program.start();
        ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard connected"))) << program.trace().toStdString();
        simulated = Requests(program.trace());
    }
    KeyboardFixture keyboard;
    keyboard.withModel([](sim::FirmwareModel& m) { m.setRecording(true); });
    keyboard.plug();
    Program program;
    program.start();
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard connected: /dev/hidraw1"))) << program.trace().toStdString();
    EXPECT_FALSE(simulated.isEmpty());
    EXPECT_EQ(Requests(program.trace()), simulated);
    keyboard.withModel([](sim::FirmwareModel& m) {
        for (const sim::HostReport& r : m.recorded())
            EXPECT_FALSE(r.kind == sim::HostReport::Kind::Output && r.bytes[1] == 0x02) << "the program wrote";
    });
}

TEST(ProgramHidraw, TheProfileCycleKeySwitchesTheProfileThroughTheReader) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    MakeP1TheProfileCycleKey(keyboard);
    keyboard.plug();
    Program program;
    program.start();
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard connected"))) << program.trace().toStdString();
    keyboard.withModel([](sim::FirmwareModel& m) { m.clearRecorded(); });

    keyboard.pressKey(0);
    // The switch writes the next profile: 02 first, 07 last.
    ASSERT_TRUE(WaitFor(
        [&] {
            bool ended = false;
            keyboard.withModel([&](sim::FirmwareModel& m) {
                for (const sim::HostReport& r : m.recorded())
                    ended = ended || (r.kind == sim::HostReport::Kind::Output && r.bytes[1] == 0x07);
            });
            return ended;
        },
        20000))
        << program.trace().toStdString();
    keyboard.withModel([](sim::FirmwareModel& m) {
        std::vector<int> commands;
        for (const sim::HostReport& r : m.recorded())
            if (r.kind == sim::HostReport::Kind::Output) commands.push_back(r.bytes[1]);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), 0x02);
        EXPECT_EQ(commands.back(), 0x07);
    });
}

// The profile key's switch writes profile 2 as Apply does (02, the areas
// that differ, 07). The keyboard goes in the middle of it and comes back:
// the program reads it again and writes its profile whole; the half-written
// areas are taken for nothing, and no profile file takes them either.
TEST(ProgramHidraw, RemovalDuringAWriteThenAnAddRewritesTheKeyboardAndLosesNothing) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    MakeP1TheProfileCycleKey(keyboard);
    keyboard.plug();
    Program program;
    // Profile 2 differs from the keyboard in every colour map, so its write
    // is long (22 memory writes for the colours alone).
    ProfileSet files;
    files.ChangeAsLoaded(1, [](ProfileRecord& r) {
        for (int m = 0; m < kColourMapCount; ++m)
            for (int k = 0; k < kPlaneSize; ++k) r.keyColours.maps[m].green[k] = static_cast<uint8_t>(k + m);
    });
    {
        ProfileStore store(program.folder(), files);
        store.SaveProfiles(-1);
        store.flush();
        ASSERT_EQ(store.failures(), 0);
    }
    const KeyColourMap written = files.profile(1).keyColours.maps[3];
    program.start();
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard connected"))) << program.trace().toStdString();

    keyboard.unplugAtOutput(12);
    keyboard.pressKey(0);
    ASSERT_TRUE(WaitFor([&] { return keyboard.unpluggedByFault(); }, 20000)) << program.trace().toStdString();
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard removed"))) << program.trace().toStdString();
    const DeviceImage halfWritten = KeyboardMemory(keyboard);

    keyboard.plug();
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard connected"), 20000, 2)) << program.trace().toStdString();
    // Profile 2, which the profile key switched to, stays current: it is
    // written whole over what the broken write left, and profile 1 keeps
    // its own.
    const std::optional<ProfileRecord> home = ReadProfileFile(ProfileFilePath(program.folder(), 0));
    const std::optional<ProfileRecord> second = ReadProfileFile(ProfileFilePath(program.folder(), 1));
    ASSERT_TRUE(home && second);
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("0x07 end profile write: acked"), 20000, 1))
        << program.trace().toStdString();
    const DeviceImage memory = KeyboardMemory(keyboard);
    EXPECT_NE(DifferentUnits(halfWritten, RecordAreas(*second)), 0u) << "the removal left nothing to mend";
    EXPECT_EQ(DifferentUnits(memory, RecordAreas(*second)), 0u)
        << UnitNames(DifferentUnits(memory, RecordAreas(*second))) << program.trace().toStdString();
    EXPECT_EQ(home->slots[0].block.events[0].get(), 0x30F1);
    EXPECT_EQ(std::memcmp(&second->keyColours.maps[3], &written, sizeof written), 0);
}

TEST(ProgramHidraw, AKeyboardWithoutPermissionIsTracedAndTheTrayHintSaysToInstallTheRule) {
    SKIP_WITHOUT_FIXTURE();
    // The tray: an X server, and a session bus whose watcher takes the
    // program's icon as a StatusNotifierItem.
    XServer x;
    ASSERT_TRUE(x.running()) << x.error();
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running()) << bus.error().toStdString();
    const QDBusConnection tray = bus.connect(QStringLiteral("tray"));
    StatusNotifierWatcher watcher;
    ASSERT_EQ(watcher.offerOn(tray), QString());

    KeyboardFixture keyboard;
    keyboard.failOpens(EACCES);
    keyboard.plug();
    Program program;
    program.useTray(x.display(), bus.address());
    program.start();
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard /dev/hidraw1 cannot be opened: permission denied")))
        << program.trace().toStdString();
    EXPECT_TRUE(program.trace().contains(QStringLiteral("udevadm control --reload-rules")));
    for (const NodeOpen& open : keyboard.opens()) EXPECT_EQ(open.node, "hidraw1");

    ASSERT_TRUE(WaitFor([&] { return !watcher.registrations().isEmpty(); }, 10000)) << "no tray icon";
    std::optional<ItemToolTip> tip;
    const bool told = WaitFor([&] {
        tip = ReadItemToolTip(tray, watcher.registrations().front());
        return tip && (tip->title + tip->text).contains(QStringLiteral("Install the udev rule 70-varkel.rules"));
    });
    ASSERT_TRUE(tip.has_value());
    EXPECT_TRUE(told) << tip->title.toStdString() << " / " << tip->text.toStdString();
    EXPECT_TRUE((tip->title + tip->text).contains(QStringLiteral("Keyboard found but cannot be opened")));
}

class ProgramNodeRefusal : public ::testing::TestWithParam<NodeRefusal> {};

// The keyboard refuses a request while the program opens it or first reads
// it: the program says why, runs on, and connects when the keyboard comes
// back.
TEST_P(ProgramNodeRefusal, RunsOnAndConnectsWhenTheKeyboardComesBack) {
    SKIP_WITHOUT_FIXTURE();
    const NodeRefusal& refusal = GetParam();
    KeyboardFixture keyboard;
    keyboard.plug();
    keyboard.failRequest(refusal.request, refusal.error, refusal.removes);
    Program program;
    program.start();
    const QString said = RefusedInTheOpen(refusal) ? QStringLiteral("keyboard /dev/hidraw1 cannot be opened: ") +
                                                         QString::fromStdString(refusal.openFailure())
                                                   : QStringLiteral("keyboard removed");
    const bool told = program.waitForTrace(said);
    ASSERT_EQ(program.ending(), "");
    ASSERT_TRUE(told) << program.trace().toStdString();
    // A keyboard that could not be opened was never taken for connected.
    const int connectedBefore = program.trace().count(QStringLiteral("keyboard connected"));
    EXPECT_EQ(connectedBefore, RefusedInTheOpen(refusal) ? 0 : 1);

    keyboard.unplug();
    keyboard.plug();
    ASSERT_TRUE(program.waitForTrace(QStringLiteral("keyboard connected: /dev/hidraw1"), 20000, connectedBefore + 1))
        << program.trace().toStdString();
    EXPECT_EQ(program.ending(), "");
}

INSTANTIATE_TEST_SUITE_P(Requests, ProgramNodeRefusal, ::testing::ValuesIn(kNodeRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varkel::testing
