// How fast a game's profile reaches the keyboard: the time from the exec of
// the game program to the first report of the profile write (0x02), over 20
// starts, median and maximum (aim: under 50 ms), and the write itself. The
// program is wired as start-up wires it, its window built and hidden (in the
// tray), with the simulated keyboard plugged in as a device of the device
// list, 1 ms of USB latency each way, and connected; the game is a copy of sleep in a temporary folder, bound
// to the second profile.
//
//   build/bench/bench_game_switch
#include "sim/firmware_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "bench_app.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "app/program_core.h"
#include "app/program_start.h"
#include "device/report_trace.h"
#include "platform/hid/device_list.h"
#include "platform/repeat/key_repeat.h"

extern char** environ;

namespace varkel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStarts = 20;

fs::path PrepareFolder(const QTemporaryDir& dir) {
    const fs::path path = dir.path().toStdString();
    fs::copy_file(fs::path(VARKEL_PROGRAM_DIR) / "config-set.ini", path / "config-set.ini");
    fs::create_directory_symlink(fs::path(VARKEL_PROGRAM_DIR) / "skins", path / "skins");
    fs::copy_file("/bin/sleep", path / "game");
    return path;
}

// Runs the event loop until `done` holds (false after `limitMs`).
bool RunUntil(const std::function<bool()>& done, int limitMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_GameExecToProfileWrite(benchmark::State& state) {
    bench::BenchApp("bench_game_switch");
    QTemporaryDir folder;
    const fs::path folderPath = PrepareFolder(folder);
    sim::FirmwareModel model;
    auto* backend = new sim::FirmwareBackend(model, sim::UsbLatency{1, 1});  // owned by the device list
    app::ProgramCore core(platform::PortableFolders(folderPath),
                          std::make_unique<hid::DeviceList>(sim::FirmwareBackend::Only(backend)),
                          std::make_unique<platform::StoredOnlyKeyRepeat>());
    core.loadSettings();
    core.chooseLanguage(QLocale::system().name());
    core.loadProfilesAndMacros();
    const fs::path game = folderPath / "game";
    core.profiles.ChangeAsLoaded(1, [&](ProfileRecord& r) { r.programPath.setText(game.u16string()); });
    core.store.SaveProfiles(-1);
    auto window = std::make_unique<app::MainWindow>(core, folder.path() + QLatin1Char('/'));
    if (!window->buildMainWindow()) {
        state.SkipWithError("the default skin is missing");
        return;
    }
    app::WiringOptions wiring;
    wiring.trayAvailable = false;
    wiring.settleMs = 0;
    app::WireProgram(core, *window, wiring);
    app::GoLive(core, *window, false);
    if (!RunUntil([&] { return core.connection->present() && core.link.idle(); })) {
        state.SkipWithError("the keyboard was not connected");
        return;
    }

    // The moments the profile write begins and ends, taken by the trace as
    // the reports go out and their answers come in.
    Clock::time_point writeBegan;
    Clock::time_point writeEnded;
    bool began = false;
    bool ended = false;
    device::ReportTrace trace([&](const QString& line) {
        if (!began && line.contains(QLatin1String("| 0x02 "))) {
            writeBegan = Clock::now();
            began = true;
        }
        if (began && !ended && line.contains(QLatin1String(" result ")) && line.contains(QLatin1String("0x07"))) {
            writeEnded = Clock::now();
            ended = true;
        }
    });
    core.link.setTrace(&trace);

    std::vector<double> toWrite;
    std::vector<double> writes;
    for (auto _ : state) {
        for (int i = 0; i < kStarts; ++i) {
            began = ended = false;
            const std::string program = game.string();
            char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
            pid_t pid = 0;
            const Clock::time_point exec = Clock::now();
            if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
                state.SkipWithError("the game cannot be started");
                return;
            }
            const bool switched = RunUntil([&] { return ended && core.link.idle(); });
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            if (!switched || !RunUntil([&] { return core.link.idle() && core.profiles.currentProfile() == 0; })) {
                state.SkipWithError("the game's profile was not written");
                return;
            }
            toWrite.push_back(std::chrono::duration<double, std::milli>(writeBegan - exec).count());
            writes.push_back(std::chrono::duration<double, std::milli>(writeEnded - writeBegan).count());
        }
    }
    core.link.setTrace(nullptr);
    state.counters["exec_to_write_median_ms"] = Median(toWrite);
    state.counters["exec_to_write_max_ms"] = *std::max_element(toWrite.begin(), toWrite.end());
    state.counters["write_median_ms"] = Median(writes);
}
BENCHMARK(BM_GameExecToProfileWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkel

BENCHMARK_MAIN();
