// The lighting pages of the main window on the default skin, with the
// simulated keyboard attached in-process (no USB latency). CPU time is what
// counts here:
//   - a full redraw of the backlight page (aim: under 5 ms);
//   - one live key colour tick: report 19 read and the 110 keys repainted
//     (aim: at most 1 ms, which is 1 % of a core at 10 ticks a second);
//     every key changed and shown on the window: at most 0.3 ms, with no
//     other thread woken;
//   - one drag step in the colour field (aim: under 2 ms);
//   - the key colour ticks while the window is hidden (aim: none at all).
//
//   build/bench/bench_lighting
#include "sim/firmware_hid_device.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_app.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/program_core.h"
#include "lighting/backlight_page.h"
#include "lighting/colour_field.h"
#include "lighting/keyboard_page.h"
#include "lighting/live_key_colours.h"
#include "lighting/lighting_pages.h"
#include "platform/hid/device_list.h"
#include "platform/repeat/key_repeat.h"

namespace varkel {
namespace {

namespace fs = std::filesystem;

// The program's window on a program folder of its own, the keyboard's
// description read, the backlight page in front.
struct LightingBench {
    LightingBench()
        : app(bench::BenchApp("bench_lighting")),
          folderPath(PrepareFolder(folder)),
          core(platform::PortableFolders(folderPath), std::make_unique<hid::DeviceList>(bench::NoDevices()),
               std::make_unique<platform::StoredOnlyKeyRepeat>()),
          device(model) {
        core.loadSettings();
        core.chooseLanguage(QLocale::system().name());
        core.loadProfilesAndMacros();
        window = std::make_unique<app::MainWindow>(core, folder.path() + QLatin1Char('/'));
        built = window->buildMainWindow();
        core.link.attach(&device);
        core.link.setReady(true);
        described = core.leds.ReadKeyboardDescription();
    }
    static fs::path PrepareFolder(const QTemporaryDir& dir) {
        const fs::path path = dir.path().toStdString();
        fs::copy_file(fs::path(VARKEL_PROGRAM_DIR) / "config-set.ini", path / "config-set.ini");
        fs::create_directory_symlink(fs::path(VARKEL_PROGRAM_DIR) / "skins", path / "skins");
        return path;
    }
    bool ready(benchmark::State& state) {
        if (built && described) return true;
        state.SkipWithError("the default skin or the keyboard description is missing");
        return false;
    }

    QApplication& app;
    QTemporaryDir folder;
    fs::path folderPath;
    app::ProgramCore core;
    sim::FirmwareModel model;
    sim::FirmwareHidDevice device;
    std::unique_ptr<app::MainWindow> window;
    bool built = false;
    bool described = false;
};

LightingBench& Shared() {
    static LightingBench* bench = new LightingBench;
    return *bench;
}

void BM_RefreshBacklightPage(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    lighting::BacklightPage& page = b.window->lighting().backlight();
    // Alternate between two effects with palettes so every cell changes.
    int effect = 0;
    for (auto _ : state) {
        b.core.profiles.EditEdited([&](ProfileRecord& record) {
            record.settings.block.slotEffect[record.settings.block.activeLightSlot] = static_cast<uint8_t>(effect);
        });
        page.refreshBacklightPage();
        effect = effect == 0 ? 3 : 0;
    }
}
BENCHMARK(BM_RefreshBacklightPage)->Unit(benchmark::kMillisecond);

// The exchange of the colour area's pictures (effect 7 and back) as well.
void BM_RefreshBacklightPageTwoColourSwitch(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    lighting::BacklightPage& page = b.window->lighting().backlight();
    int effect = 0;
    for (auto _ : state) {
        b.core.profiles.EditEdited([&](ProfileRecord& record) {
            record.settings.block.slotEffect[record.settings.block.activeLightSlot] = static_cast<uint8_t>(effect);
        });
        page.refreshBacklightPage();
        effect = effect == 0 ? 7 : 0;
    }
}
BENCHMARK(BM_RefreshBacklightPageTwoColourSwitch)->Unit(benchmark::kMillisecond);

void BM_LiveColourTick(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    for (auto _ : state) b.core.leds.RefreshKeyLeds(true);
}
BENCHMARK(BM_LiveColourTick)->Unit(benchmark::kMicrosecond);

// The two halves of a tick: the repaint of the keys from the colours read,
// and the read of report 19 (here the simulated keyboard renders its LEDs in
// the same process, which a real keyboard does on its own).
void BM_LiveColourRepaintOnly(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    // Every key changes colour on every tick, as in a running effect.
    device::KeyLedColours keys = b.core.leds.keyColours();
    uint32_t step = 0;
    for (auto _ : state) {
        ++step;
        for (auto& key : keys) key.colour = (key.colour + step * 0x010203) & 0xFFFFFF;
        b.window->lighting().keyboard().showKeyColours(keys);
    }
}
BENCHMARK(BM_LiveColourRepaintOnly)->Unit(benchmark::kMicrosecond);

// Context switches of this process's threads other than the calling one:
// of Qt's pool threads (named "Thread (pooled)"), and of all the others.
struct ThreadSwitches {
    long long pooled = 0;
    long long others = 0;
};
ThreadSwitches OtherThreadSwitches() {
    const std::string self = std::to_string(::gettid());
    ThreadSwitches sum;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) continue;
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        long long& count = name.starts_with("Thread (pooled)") ? sum.pooled : sum.others;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos) count += std::stoll(line.substr(line.find(':') + 1));
    }
    return sum;
}

// The same on the shown window, with the repaint that shows the keys: the
// CPU time of the whole process (aim: at most 0.3 ms a tick) and the
// context switches of its other threads: none of Qt's pool threads (the
// repaint runs on this thread alone); the X connection's reader wakes for
// the server's replies.
void BM_LiveColourRepaintShown(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    QWidget* keys = b.window->lighting().keyboard().page()->picture();
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter(paints);
    keys->installEventFilter(&counter);
    b.window->show();
    while (paints == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Only the ticks made here: the window's own clock reads nothing meanwhile.
    const QTimer& clock = b.window->lighting().liveColours().timer();
    QObject::disconnect(&clock, &QTimer::timeout, &b.core.leds, &device::KeyboardLeds::readLiveColours);
    paints = 0;
    device::KeyLedColours colours = b.core.leds.keyColours();
    uint32_t step = 0;
    const ThreadSwitches before = OtherThreadSwitches();
    for (auto _ : state) {
        ++step;
        for (auto& key : colours) key.colour = (key.colour + step * 0x010203) & 0xFFFFFF;
        b.window->lighting().keyboard().showKeyColours(colours);
        QCoreApplication::sendPostedEvents();
    }
    const ThreadSwitches after = OtherThreadSwitches();
    state.counters["pool_thread_switches"] = static_cast<double>(after.pooled - before.pooled);
    state.counters["other_thread_switches"] = static_cast<double>(after.others - before.others);
    state.counters["paints_per_tick"] = static_cast<double>(paints) / static_cast<double>(state.iterations());
    keys->removeEventFilter(&counter);
    QObject::connect(&clock, &QTimer::timeout, &b.core.leds, &device::KeyboardLeds::readLiveColours);
    b.window->hide();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_LiveColourRepaintShown)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_LiveColourReadOnly(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    std::array<uint8_t, 768> colours{};
    for (auto _ : state) benchmark::DoNotOptimize(b.core.link.GetFeatureReport(19, colours.data(), 6 * 18 * 3));
}
BENCHMARK(BM_LiveColourReadOnly)->Unit(benchmark::kMicrosecond);

void BM_ColourFieldDragStep(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    b.core.profiles.EditEdited([&](ProfileRecord& record) {
        record.settings.block.slotEffect[record.settings.block.activeLightSlot] = 0;
    });
    lighting::BacklightPage& page = b.window->lighting().backlight();
    page.refreshBacklightPage();
    ColourField& field = page.colourField();
    const int y = field.height() / 3;
    int x = 1;
    for (auto _ : state) {
        x = x % (field.width() - 2) + 1;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), field.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &move);
    }
    b.core.sync.TimerSetDeviceTemp.stop();
}
BENCHMARK(BM_ColourFieldDragStep)->Unit(benchmark::kMicrosecond);

// Half a second of the event loop with the window hidden: the key colour
// timer must not tick.
void BM_TicksWhileHidden(benchmark::State& state) {
    LightingBench& b = Shared();
    if (!b.ready(state)) return;
    int ticks = 0;
    QObject::connect(&b.window->lighting().liveColours().timer(), &QTimer::timeout, [&] { ++ticks; });
    b.window->show();
    b.window->hide();
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_TicksWhileHidden)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkel

BENCHMARK_MAIN();
