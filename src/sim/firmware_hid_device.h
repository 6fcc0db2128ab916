// An in-process HID device backed by a FirmwareModel: the keyboard without a
// socket, for unit tests and benchmarks of the device link. Answers arrive as
// queued events on the interface thread, never inside writeOutput, and can be
// held back by a modelled USB latency per report in each direction.
#pragma once

#include "sim/firmware_model.h"

#include <QElapsedTimer>

#include <functional>

#include "platform/hid/hid_device.h"
#include "sim/event_scheduler.h"

namespace varkel::sim {

struct UsbLatency {
    int hostToDeviceMs = 0;  // output reports and feature requests
    int deviceToHostMs = 0;  // input reports and feature answers
};

// The simulated keyboard's HID report descriptor.
std::vector<uint8_t> KeyboardReportDescriptor();

// The DeviceInfo of the simulated keyboard (report layout as its descriptor
// declares it). `path` names it in the device list.
hid::DeviceInfo SimulatedKeyboardInfo(uint16_t vendorId = 0x3F1A, uint16_t productId = 0x0B77,
                                      const QString& path = QStringLiteral("firmware:0"));

class FirmwareHidDevice : public hid::HidDevice {
    Q_OBJECT
public:
    // `model` must outlive the device. `clockMs` is the time handed to the
    // model (live LED colours, upload state); by default the time since the
    // device was made.
    explicit FirmwareHidDevice(FirmwareModel& model, UsbLatency latency = {},
                               hid::DeviceInfo info = SimulatedKeyboardInfo(),
                               std::function<int64_t()> clockMs = {}, QObject* parent = nullptr);

    const hid::DeviceInfo& info() const override { return info_; }
    bool isPresent() const override { return present_; }
    bool writeOutput(std::span<const uint8_t> report) override;
    std::optional<QByteArray> getFeature(uint8_t id, int length) override;
    bool setFeature(std::span<const uint8_t> report) override;

    FirmwareModel& model() { return model_; }
    // Delivers what the model queued outside a host request (key presses,
    // lighting changes, unplugging); call after driving the model directly.
    void pumpModel();
    // Reports written and not yet delivered.
    int pendingDeliveries() const { return scheduler_.pending(); }

private:
    void collect(int inboundDelayMs);
    void deliver(FirmwareEvent& event);
    void waitRoundTrip() const;
    int64_t now() const;

    FirmwareModel& model_;
    UsbLatency latency_;
    hid::DeviceInfo info_;
    std::function<int64_t()> clockMs_;
    QElapsedTimer elapsed_;
    EventScheduler scheduler_;
    bool present_ = true;
};

}  // namespace varkel::sim
