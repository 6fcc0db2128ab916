// What the program costs while it sits in the tray: the context switches
// (voluntary and involuntary, summed over every thread) of the real program
// started with "Hide", over 10 s once the keyboard has been read. Goal: 0.
//  - with the simulated keyboard in a process of its own, over the virtual
//    device socket; the second run (/3) gives three profiles a game program
//    each (copies of sleep that do not run): watching them costs nothing;
//  - with the keyboard on the real path, hidraw and udev, under the keyboard
//    fixture (umockdev and the tests' node preload; this program starts
//    itself again under both): the hidraw reader thread sleeps in poll()
//    and the udev monitor waits on its socket.
//
// A last case counts the switches of the hidraw reader thread alone while
// its device sends nothing.
//
//   build/bench/bench_idle                   # offscreen
//   DISPLAY=:5 build/bench/bench_idle        # on an X server
#include "platform/hid/report_reader.h"
#include "profiles/profile_files.h"
#include "profiles/profile_store.h"
#ifdef VARKEL_HIDRAW_SHIM
#include "support/keyboard_fixture.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace varkel;

constexpr int kIdleSeconds = 10;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_idle";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);  // outlives the static destructors
    return *app;
}

// Voluntary plus involuntary context switches of one thread.
long long ThreadSwitches(const QString& statusPath) {
    std::ifstream in(statusPath.toStdString());
    long long sum = 0;
    std::string line;
    while (std::getline(in, line))
        if (line.find("ctxt_switches:") != std::string::npos) sum += std::stoll(line.substr(line.find(':') + 1));
    return sum;
}

// The sum over the threads of process `pid`, leaving out thread `except`.
long long ProcessSwitches(qint64 pid, qint64 except = -1) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    long long sum = 0;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (tid.toLongLong() != except) sum += ThreadSwitches(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
    return sum;
}

// True when every thread of this process but `except` sleeps.
bool OthersAsleep(qint64 except) {
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid.toLongLong() == except) continue;
        QFile status(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly) || !status.readAll().contains("State:\tS")) return false;
    }
    return true;
}

int ThreadCount(qint64 pid) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Runs the event loop until `done` holds or `limitMs` has passed.
bool WaitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
}

// The program in a portable folder of its own with the trace on standard
// error (it tells when the keyboard has been read), and a runtime folder of
// its own.
class TrayProgram {
public:
    TrayProgram() : root_(work_.path()), program_(root_.filePath(QStringLiteral("program"))) {
        const QDir built(QStringLiteral(VARKEL_PROGRAM_DIR));
        root_.mkpath(QStringLiteral("program"));
        root_.mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(root_.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* name : {"varkel", "Icon.ico", "IconUnplug.ico"})
            QFile::copy(built.filePath(QLatin1String(name)), program_.filePath(QLatin1String(name)));
        QFile::link(built.filePath(QStringLiteral("skins")), program_.filePath(QStringLiteral("skins")));
        QFile factory(built.filePath(QStringLiteral("config-set.ini")));
        QFile copy(program_.filePath(QStringLiteral("config-set.ini")));
        ready_ = factory.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly) &&
                 copy.write(factory.readAll() + "\nTrace=2\n") > 0;
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.filePath(QStringLiteral("runtime")));
        // On the X server of $DISPLAY when there is one (a tray shows there
        // if the desktop has one), else offscreen.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#ifdef VARKEL_HIDRAW_SHIM
        // The preloads this bench started itself under reach the program
        // only where the keyboard fixture is its keyboard.
        if (testing::KeyboardFixture::StartedUnderPreloads() && qEnvironmentVariableIsEmpty("UMOCKDEV_DIR"))
            environment_.remove(QStringLiteral("LD_PRELOAD"));
#endif
    }
    ~TrayProgram() {
        Stop(varkel_);
        Stop(sim_);
    }
    bool ready() const { return ready_; }
    QString filePath(const QString& name) const { return root_.filePath(name); }
    QString folder() const { return program_.path(); }

    bool startSimulatedKeyboard() {
        sim_.setProcessEnvironment(environment_);
        sim_.setProcessChannelMode(QProcess::MergedChannels);
        sim_.start(QDir(QStringLiteral(VARKEL_PROGRAM_DIR)).filePath(QStringLiteral("varkel-sim")),
                   {QStringLiteral("--memory-only")});
        QByteArray output;
        return WaitUntil([&] { return (output += sim_.readAll()).contains("plugged in at"); }, 10000);
    }
    // Starts "varkel Hide" and waits until the trace shows the connection
    // and then stays quiet for a second (the connection's read and its
    // timers are over).
    bool startAndConnect() {
        varkel_.setProcessEnvironment(environment_);
        varkel_.start(program_.filePath(QStringLiteral("varkel")), {QStringLiteral("Hide")});
        QElapsedTimer quiet;
        quiet.start();
        const bool connected = WaitUntil(
            [&] {
                const QByteArray more = varkel_.readAllStandardError();
                if (!more.isEmpty()) quiet.restart();
                trace_ += more;
                return trace_.contains("keyboard connected") && quiet.elapsed() > 1000;
            },
            20000);
        return connected && varkel_.state() == QProcess::Running;
    }
    // Counts the program's switches over the idle time.
    void measure(benchmark::State& state) {
        long long switches = 0;
        for (auto _ : state) {
            const long long before = ProcessSwitches(varkel_.processId());
            std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
            switches = ProcessSwitches(varkel_.processId()) - before;
        }
        state.counters["switches_10s"] = static_cast<double>(switches);
        state.counters["threads"] = ThreadCount(varkel_.processId());
        state.counters["trace_bytes_idle"] = static_cast<double>(varkel_.readAllStandardError().size());
    }
    const QByteArray& trace() const { return trace_; }

private:
    QTemporaryDir work_;
    QDir root_;
    QDir program_;
    bool ready_ = false;
    QProcessEnvironment environment_;
    QProcess sim_;
    QProcess varkel_;
    QByteArray trace_;
};

void BM_ProgramInTrayWithKeyboard(benchmark::State& state) {
    App();
    TrayProgram program;
    if (!program.ready()) return state.SkipWithError("the program folder cannot be prepared");
    // Profiles 2 to 4 with game programs, when asked for.
    const int games = static_cast<int>(state.range(0));
    varkel::ProfileSet profiles;
    for (int p = 1; p <= games; ++p) {
        const QString game = program.filePath(QStringLiteral("game%1").arg(p));
        QFile::copy(QStringLiteral("/bin/sleep"), game);
        profiles.ChangeAsLoaded(p, [&](ProfileRecord& r) { r.programPath.setText(game.toStdU16String()); });
    }
    if (games > 0) {
        varkel::ProfileStore store(program.folder().toStdString(), profiles);
        store.SaveProfiles(-1);
        store.flush();
        if (store.failures() > 0) return state.SkipWithError("the profiles cannot be written");
    }
    if (!program.startSimulatedKeyboard()) return state.SkipWithError("the simulated keyboard did not start");
    if (!program.startAndConnect())
        return state.SkipWithError("the program did not connect to the simulated keyboard");
    program.measure(state);
    state.counters["games_watched"] =
        static_cast<double>(program.trace().count(" watched: ") - program.trace().count(" not watched: "));
}
BENCHMARK(BM_ProgramInTrayWithKeyboard)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

#ifdef VARKEL_HIDRAW_SHIM
void BM_ProgramInTrayWithHidrawKeyboard(benchmark::State& state) {
    App();
    if (const std::string why = testing::KeyboardFixture::Unavailable(); !why.empty())
        return state.SkipWithError(why.c_str());
    // The keyboard answers from a thread of this process, not the program's.
    testing::KeyboardFixture keyboard;
    keyboard.plug();
    TrayProgram program;
    if (!program.ready()) return state.SkipWithError("the program folder cannot be prepared");
    if (!program.startAndConnect()) return state.SkipWithError("the program did not connect through hidraw");
    if (!program.trace().contains("keyboard connected: /dev/hidraw1"))
        return state.SkipWithError("the program connected to another keyboard");
    program.measure(state);
}
BENCHMARK(BM_ProgramInTrayWithHidrawKeyboard)->Iterations(1)->Unit(benchmark::kSecond);
#endif

void BM_HidrawReaderThreadIdle(benchmark::State& state) {
    App();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    long long switches = 0;
    {
        varkel::hid::ReportReader reader(fds[0], 4096, [](std::span<const uint8_t>) {}, [] {});
        const qint64 self = static_cast<qint64>(::syscall(SYS_gettid));
        // Counted from the moment the new thread has gone to sleep.
        if (!WaitUntil([&] { return OthersAsleep(self); }, 5000)) state.SkipWithError("the reader thread does not sleep");
        for (auto _ : state) {
            const long long before = ProcessSwitches(::getpid(), self);
            std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
            switches = ProcessSwitches(::getpid(), self) - before;
        }
    }
    ::close(fds[0]);
    ::close(fds[1]);
    state.counters["switches_10s"] = static_cast<double>(switches);
}
BENCHMARK(BM_HidrawReaderThreadIdle)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
#ifdef VARKEL_HIDRAW_SHIM
    varkel::testing::KeyboardFixture::RunUnderPreloads(argv, VARKEL_HIDRAW_SHIM);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
