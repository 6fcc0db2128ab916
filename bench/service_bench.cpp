// The running program's session bus service, on a dbus-daemon of the
// bench's own, with the simulated keyboard in-process at 1 ms of USB latency
// each way:
//  - BM_PropertyRead: one property read, client to program and back through
//    the bus (aim: under 1 ms);
//  - BM_VarkelctlProfileSelect: `varkelctl profile select N` from its exec
//    to the keyboard's first 0x02, taken as the keyboard takes it, 20 runs,
//    the median as "median_ms" (aim: under 15 ms); "call_median_ms" up to
//    the moment the program's job for the call has switched the profile,
//    before it writes, and "job_median_ms" up to the end of that job (the
//    whole write and the read of the live colours after it);
//  - BM_VarkelctlHelp: exec to exit of `varkelctl --help`, which neither
//    reaches the bus nor the keyboard: what starting the tool costs alone.
//
//   build/bench/bench_service
#include "sim/firmware_backend.h"

#include <benchmark/benchmark.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/keyboard_bus.h"
#include "app/keyboard_service.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app/program_core.h"
#include "app/start_up.h"
#include "bench_app.h"
#include "device/protocol.h"
#include "platform/repeat/key_repeat.h"

extern char** environ;

namespace varkel {
namespace {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds, or 10 s.
bool Serve(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The program as start-up wires it, with its service on a private bus.
struct ServiceBench {
    ServiceBench()
        : app(bench::BenchApp("bench_service")),
          folderPath(PrepareFolder(folder)),
          backend(new sim::FirmwareBackend(model, sim::UsbLatency{1, 1})),
          core(platform::PortableFolders(folderPath), std::make_unique<hid::DeviceList>(sim::FirmwareBackend::Only(backend)),
               std::make_unique<platform::StoredOnlyKeyRepeat>()) {
        daemon.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray line;
        while (!line.contains('\n') && daemon.waitForReadyRead(5000)) line += daemon.readAllStandardOutput();
        address = QString::fromLocal8Bit(line.trimmed());
        if (address.isEmpty()) return;
        core.loadSettings();
        core.chooseLanguage(QLocale::system().name());
        core.loadProfilesAndMacros();
        window = std::make_unique<app::MainWindow>(core, QString::fromStdString(folderPath.string()) + QLatin1Char('/'));
        if (!window->buildMainWindow()) return;
        app::WiringOptions wiring;
        wiring.trayAvailable = false;
        wiring.settleMs = 0;
        app::WireProgram(core, *window, wiring);
        app::GoLive(core, *window, false);
        if (!Serve([&] { return core.connection->present() && core.link.idle(); })) return;
        service = std::make_unique<app::KeyboardService>(core);
        app::ConnectServiceToWindow(*service, *window);
        client = QDBusConnection::connectToBus(address, QStringLiteral("bench client"));
        if (!service->publish(QDBusConnection::connectToBus(address, QStringLiteral("bench program")))) return;
        ready = Serve([&] { return client.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName)).value(); });
        model.setRecording(true);
    }
    ~ServiceBench() {
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    static fs::path PrepareFolder(const QTemporaryDir& dir) {
        const fs::path path = dir.path().toStdString();
        fs::copy_file(fs::path(VARKEL_PROGRAM_DIR) / "config-set.ini", path / "config-set.ini");
        fs::create_directory_symlink(fs::path(VARKEL_PROGRAM_DIR) / "skins", path / "skins");
        return path;
    }
    int profileWrites() const {
        int writes = 0;
        for (const auto& report : model.recorded())
            if (report.kind == sim::HostReport::Kind::Output && report.bytes[1] == device::kBeginProfileWrite) ++writes;
        return writes;
    }

    QApplication& app;
    QTemporaryDir folder;
    fs::path folderPath;
    QProcess daemon;
    QString address;
    sim::FirmwareModel model;
    sim::FirmwareBackend* backend;  // owned by the device list
    app::ProgramCore core;
    std::unique_ptr<app::MainWindow> window;
    std::unique_ptr<app::KeyboardService> service;
    QDBusConnection client{QString()};
    bool ready = false;
};

// Made on first use; it outlives the static destructors, and main ends its
// bus daemon.
ServiceBench* shared = nullptr;
ServiceBench& Shared() {
    if (!shared) shared = new ServiceBench;
    return *shared;
}

void BM_PropertyRead(benchmark::State& state) {
    ServiceBench& b = Shared();
    if (!b.ready) return state.SkipWithError("the program or the bus did not start");
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(bus::kServiceName), QString::fromLatin1(bus::kObjectPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(bus::kInterface) << QStringLiteral("CurrentProfile");
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        QDBusPendingCall pending = b.client.asyncCall(get);
        Serve([&] { return pending.isFinished(); });
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (pending.isError()) return state.SkipWithError("the read failed");
    }
}
BENCHMARK(BM_PropertyRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_VarkelctlProfileSelect(benchmark::State& state) {
    ServiceBench& b = Shared();
    if (!b.ready) return state.SkipWithError("the program or the bus did not start");
    const std::string tool = std::string(VARKEL_PROGRAM_DIR) + "/varkelctl";
    const std::string busVariable = "DBUS_SESSION_BUS_ADDRESS=" + b.address.toStdString();
    std::vector<std::string> environment{busVariable};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<double> times;
    std::vector<double> calls;  // exec -> the program's job for the call starts
    std::vector<double> jobs;   // exec -> the program's job for the call has ended
    int run = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // Profiles 2 and 3 in turn: each select writes.
        std::string number = std::to_string(2 + run++ % 2);
        std::string profile = "profile", select = "select";
        char* argv[] = {const_cast<char*>(tool.c_str()), profile.data(), select.data(), number.data(), nullptr};
        const int writesBefore = b.profileWrites();
        pid_t pid = 0;
        clock.start();
        if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            return state.SkipWithError("varkelctl does not start");
        double callMs = -1;
        const QMetaObject::Connection switched =
            QObject::connect(&b.core.commands, &device::ProfileCommands::shownProfileChanged,
                             [&] { callMs = static_cast<double>(clock.nsecsElapsed()) / 1e6; });
        // The write's first report is timed where the keyboard takes it: the
        // loop here runs again only once the program's job has ended.
        double firstWriteMs = -1;
        b.model.setRecordObserver([&](const sim::HostReport& report) {
            if (firstWriteMs < 0 && report.kind == sim::HostReport::Kind::Output && report.bytes.size() > 1 &&
                report.bytes[1] == device::kBeginProfileWrite)
                firstWriteMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        });
        const bool written = Serve([&] { return b.profileWrites() > writesBefore; });
        jobs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        b.model.setRecordObserver({});
        QObject::disconnect(switched);
        calls.push_back(callMs);
        state.SetIterationTime(firstWriteMs / 1e3);
        times.push_back(firstWriteMs);
        // The rest of the write and the tool's end are not timed.
        int status = 0;
        Serve([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        Serve([&] { return b.core.link.idle(); });
        if (!written || firstWriteMs < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return state.SkipWithError("the select did not reach the keyboard");
    }
    std::sort(times.begin(), times.end());
    std::sort(calls.begin(), calls.end());
    std::sort(jobs.begin(), jobs.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["call_median_ms"] = calls[calls.size() / 2];
    state.counters["job_median_ms"] = jobs[jobs.size() / 2];
    state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_VarkelctlProfileSelect)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_VarkelctlHelp(benchmark::State& state) {
    const std::string tool = std::string(VARKEL_PROGRAM_DIR) + "/varkelctl";
    std::string help = "--help";
    char* argv[] = {const_cast<char*>(tool.c_str()), help.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, tool.c_str(), &quiet, nullptr, argv, environ) != 0) return state.SkipWithError("no varkelctl");
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_VarkelctlHelp)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varkel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The bus daemon goes with the bench.
    if (varkel::shared) {
        varkel::shared->daemon.terminate();
        varkel::shared->daemon.waitForFinished(5000);
    }
    return 0;
}
