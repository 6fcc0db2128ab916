// Start-up, phase by phase: from the settings file to the main window's
// first paint with the simulated keyboard plugged in (in-process, served
// over its virtual-HID socket), as start-up runs it. Each repetition starts
// from a fresh program folder and a fresh window.
//
// Besides Google Benchmark's own table it prints where the time goes: the
// median of every phase over the repetitions, with its share of the whole.
// The skin pages are also taken apart: each page's description, each of its
// pictures decoded, and its mask region, read on their own through the
// engine's readers.
//
//   build/bench/bench_startup                      # offscreen
//   DISPLAY=:5 build/bench/bench_startup           # on an X server
//   build/bench/bench_startup --benchmark_repetitions=15
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "bench_app.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_start.h"
#include "app/program_core.h"
#include "app/tray_icon.h"
#include "platform/hid/device_list.h"
#include "platform/repeat/key_repeat.h"
#include "sim/sim_keyboard.h"
#include "skin/image_file.h"
#include "skin/mask_region.h"
#include "skin/skin_description.h"
#include "skin/skin_pixels.h"

namespace varkel {
namespace {

namespace fs = std::filesystem;

fs::path BuiltProgramFolder() { return fs::path(VARKEL_PROGRAM_DIR); }

// Phase name -> one sample (milliseconds) per repetition, in the order the
// phases first ran.
class PhaseLog {
public:
    void add(const std::string& phase, double ms) {
        if (!samples_.contains(phase)) order_.push_back(phase);
        samples_[phase].push_back(ms);
    }
    double median(const std::string& phase) const {
        std::vector<double> v = samples_.at(phase);
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    }
    const std::vector<std::string>& order() const { return order_; }
    bool empty() const { return order_.empty(); }

private:
    std::map<std::string, std::vector<double>> samples_;
    std::vector<std::string> order_;
};

// Times consecutive steps: each lap() is the time since the previous one.
class Laps {
public:
    Laps() { clock_.start(); }
    double lap() {
        const qint64 now = clock_.nsecsElapsed();
        const double ms = static_cast<double>(now - last_) / 1e6;
        last_ = now;
        return ms;
    }
    double total() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
};

// A program folder of its own: the factory settings and the build's skins.
class BenchProgramFolder {
public:
    BenchProgramFolder() {
        fs::copy_file(BuiltProgramFolder() / "config-set.ini", path() / "config-set.ini");
        fs::create_directory_symlink(BuiltProgramFolder() / "skins", path() / "skins");
        for (const char* icon : {"Icon.ico", "IconUnplug.ico"})
            if (fs::exists(BuiltProgramFolder() / icon)) fs::copy_file(BuiltProgramFolder() / icon, path() / icon);
    }
    fs::path path() const { return fs::path(dir_.path().toStdString()); }
    QString withSeparator() const { return dir_.path() + QLatin1Char('/'); }

private:
    QTemporaryDir dir_;
};

// The moments that end start-up: the window shown, its first paint, the
// keyboard read. They come in the order the program makes them.
class Milestones : public QObject {
public:
    explicit Milestones(const Laps& laps) : laps_(laps) {}
    void reached(const std::string& name) {
        for (const auto& m : reached_)
            if (m.first == name) return;
        reached_.emplace_back(name, laps_.total());
    }
    bool has(const std::string& name) const {
        return std::any_of(reached_.begin(), reached_.end(), [&](const auto& m) { return m.first == name; });
    }
    const std::vector<std::pair<std::string, double>>& all() const { return reached_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            reached("window shown");
        if (event->type() == QEvent::Paint) paintSeen_ = true;
        return false;
    }

public:
    // A paint event is handled once the event loop returns from it.
    void afterEvents() {
        if (paintSeen_) reached("first paint of the main page");
    }

private:
    const Laps& laps_;
    std::vector<std::pair<std::string, double>> reached_;
    bool paintSeen_ = false;
};

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// One start-up, in the order start-up runs it, with a lap per phase.
bool WalkStartUp(const BenchProgramFolder& folder, PhaseLog& log, PhaseLog& memory, double* totalMs) {
    hid::DeviceListOptions listOptions;
    listOptions.hidraw = false;  // only the simulated keyboard

    Laps laps;
    app::ProgramCore core(platform::PortableFolders(folder.path()), std::make_unique<hid::DeviceList>(listOptions),
                          platform::MakeKeyRepeatControl(platform::ApplicationDisplaySession()));
    core.loadSettings();
    log.add("settings file", laps.lap());
    core.chooseLanguage(QLocale::system().name());
    log.add("language", laps.lap());
    core.loadProfilesAndMacros();
    log.add("profile and macro files", laps.lap());

    app::MainWindow window(core, folder.withSeparator());
    if (!window.buildMainWindow()) return false;
    log.add("main window build", laps.lap());

    app::WiringOptions wiring;
    wiring.trayAvailable = app::TrayIcon::available();
    wiring.gameProfiles = false;
    app::WireProgram(core, window, wiring);
    log.add("tray and connection set-up", laps.lap());

    Milestones milestones(laps);
    window.installEventFilter(&milestones);
    SkinPage* mainPage = window.pages().mainPage();
    if (mainPage && mainPage->picture()) mainPage->picture()->installEventFilter(&milestones);
    QObject::connect(core.connection.get(), &device::KeyboardConnection::connectionChanged, &window,
                     [&](bool present) {
                         if (present) milestones.reached("keyboard read");
                     });
    const double before = laps.total();
    app::GoLive(core, window, true);
    const bool done = WaitFor([&] {
        milestones.afterEvents();
        return milestones.has("first paint of the main page") && milestones.has("keyboard read");
    });
    if (!done) {
        for (const char* m : {"window shown", "first paint of the main page", "keyboard read"})
            if (!milestones.has(m)) std::fprintf(stderr, "start-up: never reached \"%s\"\n", m);
        return false;
    }
    double previous = before;
    for (const auto& [name, at] : milestones.all()) {
        log.add("until " + name, at - previous);
        previous = at;
    }
    *totalMs = laps.total();

    // What the pages hold once the window shows.
    double pictures = 0;
    double buffers = 0;
    app::MainPages& pages = window.pages();
    for (SkinPage* page : {pages.mainPage(), pages.builtContentPage(0), pages.builtContentPage(1),
                           pages.builtContentPage(2), pages.keyboardPage()}) {
        if (!page) continue;
        pictures += static_cast<double>(page->pictureBytes());
        buffers += static_cast<double>(page->backBuffer().sizeInBytes());
    }
    memory.add("page pictures kept (MiB)", pictures / (1 << 20));
    memory.add("page back buffers (MiB)", buffers / (1 << 20));
    return true;
}

// The files of the main window's pages, for the close-up phases.
struct PageFiles {
    std::string description;
    SkinDescription parsed;
};

std::vector<PageFiles> MainWindowPages() {
    const fs::path skins = BuiltProgramFolder() / "skins";
    std::vector<PageFiles> pages;
    for (const char* file : {app::kMainPageFile, app::kContentPageFiles[0], app::kContentPageFiles[1],
                             app::kContentPageFiles[2], app::kKeyboardPageFile}) {
        if (auto parsed = ReadSkinDescription(SkinFilePath(skins, file))) pages.push_back({file, std::move(*parsed)});
    }
    return pages;
}

// The reads a page makes, one by one: description, pictures, mask region.
void TimePageReads(PhaseLog& log) {
    const fs::path skins = BuiltProgramFolder() / "skins";
    for (const PageFiles& page : MainWindowPages()) {
        const std::string stem = page.description.substr(0, page.description.find('.'));
        Laps laps;
        benchmark::DoNotOptimize(ReadSkinDescription(SkinFilePath(skins, page.description)));
        log.add(stem + ": description", laps.lap());
        const std::pair<const char*, const std::string*> pictures[] = {{"Normal", &page.parsed.normal},
                                                                        {"Over", &page.parsed.over},
                                                                        {"Down", &page.parsed.down},
                                                                        {"Disable", &page.parsed.disable},
                                                                        {"Mask", &page.parsed.mask}};
        for (const auto& [state, file] : pictures) {
            if (file->empty()) continue;
            laps.lap();
            const auto image = LoadSkinImage(SkinFilePath(skins, *file));
            if (image) benchmark::DoNotOptimize(ToPageImage(*image));
            log.add(stem + ": picture " + state + " (" + *file + ")", laps.lap());
        }
        laps.lap();
        const auto region =
            RegionFromMaskFile(QString::fromStdString(SkinFilePath(skins, page.parsed.mask).string()), 0xFFFFFF);
        benchmark::DoNotOptimize(region);
        log.add(stem + ": mask region", laps.lap());
    }
}

void PrintWhereTheTimeGoes(const PhaseLog& walk, const PhaseLog& memory, const PhaseLog& reads) {
    double sum = 0;
    for (const std::string& phase : walk.order()) sum += walk.median(phase);
    std::printf("\nWhere start-up goes (medians, ms; platform %s):\n",
                QGuiApplication::platformName().toUtf8().constData());
    std::printf("  %-46s %9s %7s\n", "phase", "ms", "share");
    for (const std::string& phase : walk.order())
        std::printf("  %-46s %9.2f %6.1f%%\n", phase.c_str(), walk.median(phase),
                    sum > 0 ? 100.0 * walk.median(phase) / sum : 0.0);
    std::printf("  %-46s %9.2f\n", "sum of the medians", sum);
    for (const std::string& item : memory.order()) std::printf("  %-46s %9.2f\n", item.c_str(), memory.median(item));
    if (reads.empty()) return;
    std::printf("\nThe main window's pages read one file at a time (medians, ms):\n");
    for (const std::string& phase : reads.order())
        std::printf("  %-56s %8.2f\n", phase.c_str(), reads.median(phase));
}

}  // namespace
}  // namespace varkel

int main(int argc, char** argv) {
    using namespace varkel;
    bench::BenchApp("bench_startup");
    // The simulated keyboard lives in a runtime folder of this run.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // On a thread of its own, as a keyboard answers on its own: the program
    // blocks its interface thread in places while it waits for the keyboard.
    QThread keyboardThread;
    keyboardThread.start();
    QObject keyboardContext;
    keyboardContext.moveToThread(&keyboardThread);
    std::unique_ptr<sim::SimKeyboard> keyboard;
    QString error;
    QMetaObject::invokeMethod(
        &keyboardContext,
        [&] {
            keyboard = std::make_unique<sim::SimKeyboard>(sim::SimOptions{});
            if (!keyboard->start(&error)) keyboard.reset();
        },
        Qt::BlockingQueuedConnection);
    if (!keyboard) {
        std::fprintf(stderr, "the simulated keyboard did not start: %s\n", error.toUtf8().constData());
        return 1;
    }

    // The first start writes the settings and profile files; the walks time
    // the starts after it, as a user meets them.
    BenchProgramFolder folder;
    PhaseLog walk;
    PhaseLog memory;
    PhaseLog reads;
    {
        PhaseLog firstStart;
        PhaseLog firstMemory;
        double total = 0;
        WalkStartUp(folder, firstStart, firstMemory, &total);
    }
    benchmark::RegisterBenchmark("StartUp/settings_to_first_paint",
                                 [&walk, &memory, &folder](benchmark::State& state) {
                                     for (auto _ : state) {
                                         double total = 0;
                                         if (!WalkStartUp(folder, walk, memory, &total)) {
                                             state.SkipWithError("start-up failed (skins built? keyboard?)");
                                             return;
                                         }
                                         state.SetIterationTime(total / 1000.0);
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartUp/page_files_one_by_one",
                                 [&reads](benchmark::State& state) {
                                     for (auto _ : state) TimePageReads(reads);
                                 })
        ->Iterations(1)
        ->Repetitions(7)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QMetaObject::invokeMethod(&keyboardContext, [&] { keyboard.reset(); }, Qt::BlockingQueuedConnection);
    keyboardThread.quit();
    keyboardThread.wait();
    if (!walk.empty()) PrintWhereTheTimeGoes(walk, memory, reads);
    return 0;
}
