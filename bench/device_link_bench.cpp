// The device link against the firmware model in-process.
//
// With a modelled USB latency of 1 ms per report in each direction, every
// acknowledged command costs at least 2 ms on the wire; the full profile
// write and the full image read report their measured time divided by that
// floor ("floor_ratio"; the aim is at most 1.15). Without latency, the link's
// own overhead shows as acknowledged commands per second ("items_per_second";
// the aim is at least 5,000).

// First: the record layout has members named "slots", which Qt's keyword
// macro would otherwise swallow.
#include "sim/firmware_backend.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "device/keyboard_stack.h"
#include "device/protocol.h"
#include "macros/macro_table.h"
#include "platform/repeat/key_repeat.h"
#include "profiles/profile_store.h"

namespace {

using namespace varkel;

// The link with the simulated keyboard attached, in a scratch folder.
struct Bench {
    explicit Bench(sim::UsbLatency latency)
        : store(folder.path().toStdString(), profiles),
          macros(store),
          keyboard(std::make_unique<hid::DeviceList>(sim::FirmwareBackend::Only(new sim::FirmwareBackend(model, latency))),
                   profiles, macros, keyRepeat, &store),
          link(keyboard.link),
          sync(keyboard.sync) {
        store.LoadProfiles(-1);
        const hid::DeviceInfo info = sim::SimulatedKeyboardInfo();
        if (!keyboard.attachFirstKeyboard(info.vendorId, info.productId)) qFatal("the simulated keyboard is missing");
    }
    QTemporaryDir folder;
    ProfileSet profiles;
    ProfileStore store;
    MacroTable macros;
    platform::StoredOnlyKeyRepeat keyRepeat;
    sim::FirmwareModel model;
    device::KeyboardStack keyboard;
    device::DeviceLink& link;
    device::ProfileSync& sync;
};

constexpr sim::UsbLatency kOneMs{1, 1};
constexpr double kFloorMsPerCommand = 2.0;

// `featureTransfers`: feature reports per run, each a modelled 2 ms control
// transfer that the floor of the commands alone does not count.
void ReportFloor(benchmark::State& state, double totalMs, int commandsPerRun, int featureTransfers = 0) {
    const double runs = static_cast<double>(state.iterations());
    const double floorMs = kFloorMsPerCommand * commandsPerRun * runs;
    state.counters["floor_ratio"] = totalMs / floorMs;
    if (featureTransfers > 0)
        state.counters["wire_floor_ratio"] = totalMs / (floorMs + kFloorMsPerCommand * featureTransfers * runs);
    state.counters["commands"] = commandsPerRun;
}

// A forced write: 0x02, 3 + 22 + 20 memory writes, 0x07 = 47 commands,
// plus sealing and saving the five profile files, as the program does.
void BM_FullProfileWrite(benchmark::State& state) {
    Bench b(kOneMs);
    QElapsedTimer clock;
    double totalMs = 0;
    for (auto _ : state) {
        clock.start();
        if (!b.sync.WriteProfileToDevice(true).done()) state.SkipWithError("write failed");
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    ReportFloor(state, totalMs, 47);
}
BENCHMARK(BM_FullProfileWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The same write without the file saves: only the wire.
void BM_FullProfileWriteWire(benchmark::State& state) {
    Bench b(kOneMs);
    const ProfileRecord& r = b.profiles.edited();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    QElapsedTimer clock;
    double totalMs = 0;
    for (auto _ : state) {
        clock.start();
        using device::Succeeded;
        bool ok = Succeeded(b.link.SendCommand(device::kBeginProfileWrite));
        ok = ok && Succeeded(b.link.WriteDeviceMemory(kSettingsAddress, kSettingsAreaSize,
                                                      bytes + offsetof(ProfileRecord, settings), device::kWriteMemory));
        ok = ok && Succeeded(b.link.WriteDeviceMemory(kColourAddress, kColourAreaSize,
                                                      bytes + offsetof(ProfileRecord, keyColours), device::kWriteMemory));
        ok = ok && Succeeded(b.link.WriteDeviceMemory(kSlotAddress, kSlotAreaSize,
                                                      bytes + offsetof(ProfileRecord, slotBlocks),
                                                      device::kWriteSlotMemory));
        ok = Succeeded(b.link.SendCommand(device::kEndProfileWrite)) && ok;
        if (!ok) state.SkipWithError("write failed");
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    ReportFloor(state, totalMs, 47);
}
BENCHMARK(BM_FullProfileWriteWire)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The image as a connection reads it: 0x01, feature reports 20 and 21 (each
// a 2 ms control transfer), 18 slot-area reads = 19 acknowledged commands.
void BM_FullImageRead(benchmark::State& state) {
    Bench b(kOneMs);
    QElapsedTimer clock;
    double totalMs = 0;
    for (auto _ : state) {
        clock.start();
        if (!device::Succeeded(device::ReadKeyboardImage(b.link, b.profiles.imageForReads()))) state.SkipWithError("read failed");
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    ReportFloor(state, totalMs, 19, 2);
}
BENCHMARK(BM_FullImageRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Every byte of the image by command 0x03: 3 + 22 + 18 = 43 commands.
void BM_FullImageReadByCommands(benchmark::State& state) {
    Bench b(kOneMs);
    QElapsedTimer clock;
    double totalMs = 0;
    for (auto _ : state) {
        clock.start();
        const bool ok = device::Succeeded(b.link.ReadDeviceMemory(kSettingsAddress, kSettingsAreaSize)) &&
                        device::Succeeded(b.link.ReadDeviceMemory(kColourAddress, kColourAreaSize)) &&
                        device::Succeeded(b.link.ReadDeviceMemory(kSlotAddress, kSlotAreaSize));
        if (!ok) state.SkipWithError("read failed");
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    ReportFloor(state, totalMs, 43);
}
BENCHMARK(BM_FullImageReadByCommands)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The link's own overhead: one 59-byte memory write, acknowledged, per item.
void BM_AcknowledgedCommands(benchmark::State& state) {
    Bench b({});
    std::vector<uint8_t> data(59, 0x5A);
    for (auto _ : state) {
        if (!device::Succeeded(b.link.SendCommand(device::kWriteMemory, 0x000, 59, data)))
            state.SkipWithError("not acknowledged");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcknowledgedCommands)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
