// The full profile write on the real path (the hidraw node, the poll()
// reader) against the keyboard fixture, with 1 ms of modelled latency per
// output report and 1 ms per answer: every acknowledged command costs at
// least 2 ms on the wire. "floor_ratio" is the measured time over that floor
// (aim: at most 1.15), "best_floor_ratio" the fastest of the writes. The
// same write over the virtual device socket, with the same latencies on the
// device's side, runs beside it.
//
// Where the time beyond the floor goes, per write: "host_turns_ms", the
// program's turns from an answer handed over to the next command sent (its
// reader thread, its interface thread, the next command; the median turn is
// "host_turn_us"), and "late_wakes_ms", how late the fixture's sleeps woke
// (its own cost, which the load of the machine drives; "late_wake_us").
// The socket keyboard sees a command only once its thread has read it, so
// its turns hold that thread's wake-up too.
//
// The hidraw cases need umockdev's preload and the node preload; the program
// starts itself again with them when they are missing. The idle cost of a
// keyboard on hidraw is counted by bench_idle.
//
//   build/bench/bench_hidraw
#include "support/keyboard_fixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

#include "device/keyboard_stack.h"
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
          keyboard(std::make_unique<hid::DeviceList>(backends), profiles, macros, keyRepeat, &store) {
        store.LoadProfiles(-1);
        keyboard.link.setReady(true);
        QObject::connect(&keyboard.startConnection(device::ConnectionOptions{0x3F1A, 0x0B77, 0}),
                         &device::KeyboardConnection::keyboardConnected, [this] { connected = true; });
    }
    bool connect() {
        keyboard.devices->enumerateNow();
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
    device::KeyboardStack keyboard;
    bool connected = false;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// `stamps` gives the keyboard's wire stamps of the writes (see WireLatency):
// where the time beyond the floor went.
void FullWrite(benchmark::State& state, Stack& stack, const std::function<testing::WireLatency::Stamps()>& stamps) {
    QElapsedTimer clock;
    double totalMs = 0;
    double bestMs = 1e9;
    for (auto _ : state) {
        clock.start();
        if (!stack.keyboard.sync.WriteProfileToDevice(true).done()) state.SkipWithError("write failed");
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        totalMs += ms;
        bestMs = std::min(bestMs, ms);
    }
    const double runs = static_cast<double>(state.iterations());
    const double floorMs = kFloorMsPerCommand * kFullWriteCommands;
    state.counters["floor_ratio"] = totalMs / (floorMs * runs);
    // The fastest write: what a quiet machine gives, near enough.
    state.counters["best_floor_ratio"] = bestMs / floorMs;
    state.counters["commands"] = kFullWriteCommands;
    const testing::WireLatency::Stamps wire = stamps();
    state.counters["host_turn_us"] = Median(wire.hostTurnUs);
    state.counters["late_wake_us"] = Median(wire.lateWakeUs);
    // Per write, beyond the floor: the host's turns between commands, the
    // fixture's late wake-ups, and the rest (the write's start and end: the
    // job, sealing and saving the profiles, the key LED read after it).
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const double turnsMs = sum(wire.hostTurnUs) / 1000 / runs;
    const double lateMs = sum(wire.lateWakeUs) / 1000 / runs;
    state.counters["host_turns_ms"] = turnsMs;
    state.counters["late_wakes_ms"] = lateMs;
    state.counters["rest_ms"] = totalMs / runs - floorMs - turnsMs - lateMs;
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
    keyboard.clearWireStamps();
    FullWrite(state, stack, [&] { return keyboard.wireStamps(); });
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
    testing::WireLatency::Stamps takeStamps() {
        testing::WireLatency::Stamps taken = wire_.stamps();
        wire_.clearStamps();
        return taken;
    }

private:
    void onOutput(std::span<const uint8_t> report) override {
        // Counted from when the report reached this thread: the socket
        // carries no send time.
        const auto arrived = wire_.outputArrives(testing::WireLatency::Clock::now());
        model_.handleOutput(report);
        for (sim::FirmwareEvent& e : model_.takeEvents()) {
            if (e.kind != sim::FirmwareEvent::Kind::InputReport) continue;
            wire_.inputArrives(arrived);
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
    testing::WireLatency wire_{1, 1};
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
            testing::WireLatency::SleepPrecisely();
            keyboard = new SocketKeyboard;
            started = keyboard->start();
            if (!started) std::fprintf(stderr, "%s\n", qPrintable(keyboard->error()));
        },
        Qt::BlockingQueuedConnection);
    if (started) {
        Stack stack({.hidraw = false, .virtualDevices = true});
        // The stamps belong to the keyboard's thread.
        auto stamps = [&] {
            testing::WireLatency::Stamps taken;
            QMetaObject::invokeMethod(&onThread, [&] { taken = keyboard->takeStamps(); },
                                      Qt::BlockingQueuedConnection);
            return taken;
        };
        if (stack.connect()) {
            stamps();
            FullWrite(state, stack, stamps);
        } else {
            state.SkipWithError("the keyboard did not connect");
        }
    } else {
        state.SkipWithError("the socket keyboard did not start");
    }
    QMetaObject::invokeMethod(&onThread, [&] { delete keyboard; },
                              Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_FullWriteSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // The hidraw cases run under both preloads: start again with them.
    testing::KeyboardFixture::RunUnderPreloads(argv, VARKEL_HIDRAW_SHIM);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
