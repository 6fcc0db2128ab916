// A device-list backend that serves one firmware model in-process as a
// plugged keyboard while the model is plugged: the simulated keyboard without
// a socket, for tests, benchmarks and the screenshot tool.
#pragma once

#include "sim/firmware_hid_device.h"

#include <QPointer>

#include <memory>
#include <vector>

#include "platform/hid/hid_backend.h"

namespace varkel::sim {

class FirmwareBackend : public hid::HidBackend {
public:
    // `model` must outlive the backend.
    explicit FirmwareBackend(FirmwareModel& model, UsbLatency latency = {}, hid::DeviceInfo info = SimulatedKeyboardInfo());

    std::vector<hid::DeviceInfo> devices() const override;
    void rescan() override {}
    std::unique_ptr<hid::HidDevice> open(const QString& path) override;
    QString openFailure(const QString& path) const override;

    // The device opened last, while it exists.
    FirmwareHidDevice* opened() const { return opened_; }
    // An errno value: the node is listed but cannot be opened, as a hidraw
    // node without the udev rule.
    int refuseOpenWith = 0;
    // After driving the model by hand: deliver what it queued.
    void pump();

    // A device list's backends with this one alone; the list owns it.
    static std::vector<std::unique_ptr<hid::HidBackend>> Only(FirmwareBackend* backend);

private:
    FirmwareModel& model_;
    UsbLatency latency_;
    hid::DeviceInfo info_;
    QPointer<FirmwareHidDevice> opened_;
};

}  // namespace varkel::sim
