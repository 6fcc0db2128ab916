// What the program costs while it sits in the tray: the context switches
// (voluntary and involuntary, summed over every thread) of the real program
// started with "Hide" against the simulated keyboard in a process of its
// own, over 10 s once the keyboard has been read. Goal: 0. The second run
// (/3) gives three profiles a game program each (copies of sleep that do not
// run): watching them costs nothing either.
//
// A second case counts the switches of the hidraw reader thread alone while
// its device sends nothing (the simulated keyboard travels over a socket, so
// the first case does not run that thread).
//
//   build/bench/bench_idle                   # offscreen
//   DISPLAY=:5 build/bench/bench_idle        # on an X server
#include "platform/hid/report_reader.h"
#include "profiles/profile_files.h"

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

void BM_ProgramInTrayWithKeyboard(benchmark::State& state) {
    App();
    const QDir built(QStringLiteral(VARKEL_PROGRAM_DIR));
    QTemporaryDir work;
    QDir root(work.path());
    root.mkpath(QStringLiteral("program"));
    root.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir program(root.filePath(QStringLiteral("program")));
    for (const char* name : {"varkel", "Icon.ico", "IconUnplug.ico"})
        QFile::copy(built.filePath(QLatin1String(name)), program.filePath(QLatin1String(name)));
    QFile::link(built.filePath(QStringLiteral("skins")), program.filePath(QStringLiteral("skins")));
    // The factory settings with the trace on standard error: it tells when
    // the keyboard has been read.
    QFile factory(built.filePath(QStringLiteral("config-set.ini")));
    QFile copy(program.filePath(QStringLiteral("config-set.ini")));
    if (!factory.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        state.SkipWithError("the program folder cannot be prepared");
        return;
    }
    copy.write(factory.readAll() + "\nTrace=2\n");
    copy.close();
    // Profiles 2 to 4 with game programs, when asked for.
    const int games = static_cast<int>(state.range(0));
    varkel::ProfileSet profiles;
    for (int p = 1; p <= games; ++p) {
        const QString game = root.filePath(QStringLiteral("game%1").arg(p));
        QFile::copy(QStringLiteral("/bin/sleep"), game);
        profiles.profiles[p].programPath.setText(game.toStdU16String());
    }
    if (games > 0 && !varkel::SaveProfiles(profiles, program.path().toStdString(), -1)) {
        state.SkipWithError("the profiles cannot be written");
        return;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    // On the X server of $DISPLAY when there is one (a tray shows there if
    // the desktop has one), else offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess sim;
    sim.setProcessEnvironment(environment);
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(built.filePath(QStringLiteral("varkel-sim")), {QStringLiteral("--memory-only")});
    QByteArray simOutput;
    if (!WaitUntil([&] { return (simOutput += sim.readAll()).contains("plugged in at"); }, 10000)) {
        Stop(sim);
        state.SkipWithError("the simulated keyboard did not start");
        return;
    }

    QProcess varkel;
    varkel.setProcessEnvironment(environment);
    varkel.start(program.filePath(QStringLiteral("varkel")), {QStringLiteral("Hide")});
    QByteArray trace;
    QElapsedTimer quiet;
    quiet.start();
    // Read once the trace shows the connection and then stays quiet for a
    // second (the connection's read and its timers are over).
    const bool connected = WaitUntil(
        [&] {
            const QByteArray more = varkel.readAllStandardError();
            if (!more.isEmpty()) quiet.restart();
            trace += more;
            return trace.contains("keyboard connected") && quiet.elapsed() > 1000;
        },
        20000);
    if (!connected || varkel.state() != QProcess::Running) {
        Stop(varkel);
        Stop(sim);
        state.SkipWithError("the program did not connect to the simulated keyboard");
        return;
    }

    long long switches = 0;
    for (auto _ : state) {
        const long long before = ProcessSwitches(varkel.processId());
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        switches = ProcessSwitches(varkel.processId()) - before;
    }
    state.counters["switches_10s"] = static_cast<double>(switches);
    state.counters["threads"] = ThreadCount(varkel.processId());
    state.counters["trace_bytes_idle"] = static_cast<double>(varkel.readAllStandardError().size());
    state.counters["games_watched"] =
        static_cast<double>(trace.count(" watched: ") - trace.count(" not watched: "));
    Stop(varkel);
    Stop(sim);
}
BENCHMARK(BM_ProgramInTrayWithKeyboard)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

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

BENCHMARK_MAIN();
