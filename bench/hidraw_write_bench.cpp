// The full profile write on the real path (hidraw through hidapi, the poll()
// reader) against the keyboard fixture, with 1 ms of modelled latency per
// output report and 1 ms per answer: every acknowledged command costs at
// least 2 ms on the wire. "floor_ratio" is the measured time over that floor
// (aim: at most 1.15). The same write over the virtual device socket, with the
// same latencies on the device's side, runs beside it.
//
// A third case counts the context switches of every thread of this process
// (the fixture's own thread left out) over 10 s while the keyboard is
// connected through hidraw and idle (aim: 0).
//
// The hidraw cases need umockdev's preload and the node preload; the program
// starts itself again with them when they are missing.
//
//   build/bench/bench_hidraw
#include "support/keyboard_fixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "device/device_link.h"
#include "device/keyboard_connection.h"
#include "device/keyboard_leds.h"
#include "device/profile_sync.h"
#include "macros/macro_table.h"
#include "platform/hid/device_list.h"
#include "platform/hid/virtual_hid_server.h"
#include "platform/repeat/key_repeat.h"
#include "profiles/profile_store.h"
#include "sim/firmware_hid_device.h"

namespace {

using namespace varkel;

constexpr double kFloorMsPerCommand = 2.0;
constexpr int kFullWriteCommands = 47;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_hidraw";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);  // outlives the static destructors
    return *app;
}

// The program's stack on one backend, connected to the first keyboard.
struct Stack {
    explicit Stack(hid::DeviceListOptions backends)
        : store(folder.path().toStdString(), profiles),
          macros(store),
          list(backends),
          link(profiles),
          leds(link, profiles),
          sync(link, leds, profiles, macros, keyRepeat, &store),
          connection(list, link, leds, sync, profiles, device::ConnectionOptions{0x3F1A, 0x0B77, 0}) {
        store.LoadProfiles(-1);
        link.setReady(true);
        QObject::connect(&connection, &device::KeyboardConnection::keyboardConnected, [this] { connected = true; });
    }
    bool connect() {
        list.enumerateNow();
        QElapsedTimer waited;
        waited.start();
        while (!connected && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        return connected;
    }
    QTemporaryDir folder;
    ProfileSet profiles;
    ProfileStore store;
    MacroTable macros;
    platform::StoredOnlyKeyRepeat keyRepeat;
    hid::DeviceList list;
    device::DeviceLink link;
    device::KeyboardLeds leds;
    device::ProfileSync sync;
    device::KeyboardConnection connection;
    bool connected = false;
};

void FullWrite(benchmark::State& state, Stack& stack) {
    QElapsedTimer clock;
    double totalMs = 0;
    for (auto _ : state) {
        clock.start();
        if (!stack.sync.WriteProfileToDevice(false, true)) state.SkipWithError("write failed");
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    const double floorMs = kFloorMsPerCommand * kFullWriteCommands * static_cast<double>(state.iterations());
    state.counters["floor_ratio"] = totalMs / floorMs;
    state.counters["commands"] = kFullWriteCommands;
}

testing::KeyboardFixtureOptions OneMsEachWay() {
    testing::KeyboardFixtureOptions options;
    options.outputLatencyMs = 1;
    options.inputLatencyMs = 1;
    return options;
}

void BM_FullWriteHidraw(benchmark::State& state) {
    App();
    testing::KeyboardFixture keyboard(OneMsEachWay());
    keyboard.plug();
    Stack stack({.hidraw = true, .virtualDevices = false});
    if (!stack.connect()) return state.SkipWithError("the keyboard did not connect");
    FullWrite(state, stack);
}
BENCHMARK(BM_FullWriteHidraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The firmware model served over the virtual device socket from a thread of
// its own, with the fixture's latencies.
class SocketKeyboard : public QObject, private hid::VirtualHidHandler {
public:
    SocketKeyboard()
        : server_(hid::VirtualDeviceIdentity{0x3F1A, 0x0B77, 0x0110, sim::KeyboardReportDescriptor(), "bench keyboard"},
                  this) {}
    bool start() { return server_.plug(QStringLiteral("bench")); }
    QString error() const { return server_.errorString(); }

private:
    void onOutput(std::span<const uint8_t> report) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        model_.handleOutput(report);
        for (sim::FirmwareEvent& e : model_.takeEvents()) {
            if (e.kind != sim::FirmwareEvent::Kind::InputReport) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server_.sendInput(e.report);
        }
    }
    std::optional<std::vector<uint8_t>> onGetFeature(uint8_t id, int length) override {
        return model_.getFeature(id, length);
    }
    bool onSetFeature(std::span<const uint8_t> report) override { return model_.setFeature(report); }
    void onHostConnected() override {}
    void onHostDisconnected() override {}

    sim::FirmwareModel model_;
    hid::VirtualHidServer server_;
};

void BM_FullWriteSocket(benchmark::State& state) {
    App();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QThread thread;
    QObject onThread;  // runs the keyboard's calls on the thread
    onThread.moveToThread(&thread);
    SocketKeyboard* keyboard = nullptr;
    bool started = false;
    thread.start();
    QMetaObject::invokeMethod(
        &onThread,
        [&] {
            keyboard = new SocketKeyboard;
            started = keyboard->start();
            if (!started) std::fprintf(stderr, "%s\n", qPrintable(keyboard->error()));
        },
        Qt::BlockingQueuedConnection);
    if (started) {
        Stack stack({.hidraw = false, .virtualDevices = true});
        if (stack.connect())
            FullWrite(state, stack);
        else
            state.SkipWithError("the keyboard did not connect");
    } else {
        state.SkipWithError("the socket keyboard did not start");
    }
    QMetaObject::invokeMethod(&onThread, [&] { delete keyboard; },
                              Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_FullWriteSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Voluntary plus involuntary context switches of the threads of this
// process: `only` alone, or all but `except`.
long long ProcessSwitches(long except, long only = -1) {
    long long sum = 0;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid.toLong() == except || (only >= 0 && tid.toLong() != only)) continue;
        std::ifstream in(QStringLiteral("/proc/self/task/%1/status").arg(tid).toStdString());
        std::string line;
        while (std::getline(in, line))
            if (line.find("ctxt_switches:") != std::string::npos) sum += std::stoll(line.substr(line.find(':') + 1));
    }
    return sum;
}

void BM_IdleConnectedHidraw(benchmark::State& state) {
    App();
    testing::KeyboardFixture keyboard;
    keyboard.plug();
    Stack stack({.hidraw = true, .virtualDevices = false});
    if (!stack.connect()) return state.SkipWithError("the keyboard did not connect");
    // Let the connection's last events and the first saves of the profile
    // files settle, then sleep in the event loop as the program does in the
    // tray.
    QCoreApplication::processEvents();
    stack.store.flush();
    const long self = static_cast<long>(::gettid());
    for (auto _ : state) {
        const long long others = ProcessSwitches(keyboard.serverThreadId());
        const long long main = ProcessSwitches(-1, self);
        // The interface thread waits in its event loop as in the tray; its
        // count holds the wait itself and the timer that ends it (2).
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["main_thread_switches"] = static_cast<double>(ProcessSwitches(-1, self) - main);
        state.counters["context_switches"] =
            static_cast<double>(ProcessSwitches(keyboard.serverThreadId()) - others - (ProcessSwitches(-1, self) - main));
    }
}
BENCHMARK(BM_IdleConnectedHidraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The hidraw cases run under both preloads: start again with them.
    if (!testing::KeyboardFixture::Unavailable().empty() && !std::getenv("VARKEL_BENCH_PRELOADED")) {
        const std::string preload = std::string(VARKEL_HIDRAW_SHIM) + ":libumockdev-preload.so.0";
        setenv("LD_PRELOAD", preload.c_str(), 1);
        setenv("VARKEL_BENCH_PRELOADED", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("bench_hidraw: cannot start again under the preloads");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
