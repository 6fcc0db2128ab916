// What the HID layer itself costs per report: an output report answered by
// an input report, and a feature report read, through a virtual device on a
// thread of its own (as varkel-sim would be in its own process), plus the
// descriptor parser.
#include "platform/hid/device_list.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_hid_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

using namespace varkel::hid;

// Answers every output report at once with an input report of the same
// command byte, and every feature request with a full report.
class EchoDevice : public VirtualHidHandler {
public:
    // Filled in by the fixture once the server exists, since the server's constructor already
    // needs this handler.
    VirtualHidServer* server = nullptr;
    void onOutput(std::span<const uint8_t> report) override { server->sendInput(report); }
    std::optional<std::vector<uint8_t>> onGetFeature(uint8_t id, int length) override {
        // Needs a length of at least 1, because byte 0 takes the report id; the rest stays zero.
        std::vector<uint8_t> report(static_cast<size_t>(length), 0);
        report[0] = id;
        return report;
    }
    bool onSetFeature(std::span<const uint8_t>) override { return true; }
};

// Runs the server on its own thread and holds the host's end on the caller's. The device is null
// when none was found, so each benchmark checks it first.
class VirtualKeyboardFixture {
public:
    VirtualKeyboardFixture() {
        // Set before the thread starts, as changing the environment while another thread reads it
        // is a data race.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        thread_.start();
        context_.moveToThread(&thread_);
        // Blocks until the device is plugged, so the list below starts looking only afterwards.
        // The wait would deadlock if context_ still lived on the calling thread.
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                server_ = new VirtualHidServer(
                    {0x1234, 0x5678, 0x0110, BuildKeyboardDescriptor({6, 21, 6, 18}), "Bench"}, &echo_);
                // Must precede plug(): an output report arriving earlier would find a null server.
                echo_.server = server_;
                server_->plug("bench");
            },
            Qt::BlockingQueuedConnection);
        DeviceListOptions options;
        options.hidraw = false;
        list_ = std::make_unique<DeviceList>(options);
        list_->waitForProbes();
        device_ = list_->checkOutFirst([](const DeviceInfo&) { return true; });
    }
    ~VirtualKeyboardFixture() {
        // The host's end goes first, then the server on its own thread. That blocking call needs
        // the thread's event loop, so quit() comes last.
        device_.reset();
        list_.reset();
        QMetaObject::invokeMethod(&context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    HidDevice* device() const { return device_.get(); }

private:
    QTemporaryDir runtime_;
    QThread thread_;
    QObject context_;
    EchoDevice echo_;
    VirtualHidServer* server_ = nullptr;
    std::unique_ptr<DeviceList> list_;
    std::unique_ptr<HidDevice> device_;
};

void BM_OutputAnsweredByInput(benchmark::State& state) {
    VirtualKeyboardFixture fixture;
    HidDevice* device = fixture.device();
    if (!device) {
        state.SkipWithError("no virtual device");
        return;
    }
    std::vector<uint8_t> command(64, 0);
    command[0] = 9;
    command[1] = 0x03;
    QEventLoop loop;
    // quit() has no effect before exec() runs, so the answer must come through this thread's event
    // loop, not from inside writeOutput().
    QObject::connect(device, &HidDevice::inputReport, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        device->writeOutput(command);
        loop.exec();  // ends on the answer
    }
    state.counters["commands/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time, because CPU time would leave out the waiting: 1000 round trips in 0.05 s give 20000
// commands/s.
BENCHMARK(BM_OutputAnsweredByInput)->UseRealTime();

void BM_FeatureReportRead(benchmark::State& state) {
    VirtualKeyboardFixture fixture;
    HidDevice* device = fixture.device();
    if (!device) {
        state.SkipWithError("no virtual device");
        return;
    }
    // No event loop is needed here, as getFeature() returns its result directly.
    for (auto _ : state) benchmark::DoNotOptimize(device->getFeature(19, 325));
    state.counters["reads/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeatureReportRead)->UseRealTime();

void BM_ParseKeyboardDescriptor(benchmark::State& state) {
    // Built outside the loop, so only parsing is timed.
    const std::vector<uint8_t> descriptor = BuildKeyboardDescriptor({6, 21, 6, 18});
    for (auto _ : state) benchmark::DoNotOptimize(ParseReportDescriptor(descriptor));
}
BENCHMARK(BM_ParseKeyboardDescriptor);

}  // namespace

int main(int argc, char** argv) {
    // Must exist before a fixture or QEventLoop is used.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
