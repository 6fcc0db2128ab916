/*
 * Lists one keyboard while the model is plugged, and opens devices that talk to that same model.
 */
#include "sim/firmware_backend.h"

#include "platform/hid/open_failure.h"

namespace varkel::sim {

FirmwareBackend::FirmwareBackend(FirmwareModel& model, UsbLatency latency, hid::DeviceInfo info)
    : model_(model), latency_(latency), info_(std::move(info)) {}

std::vector<hid::DeviceInfo> FirmwareBackend::devices() const {
    if (!model_.isPlugged()) return {};
    return {info_};
}

std::unique_ptr<hid::HidDevice> FirmwareBackend::open(const QString& path) {
    if (path != info_.path || !model_.isPlugged()) return nullptr;
    // Such a path stays in devices(); openFailure() then turns the errno value into text.
    if (refuseOpenWith != 0) return nullptr;
    auto device = std::make_unique<FirmwareHidDevice>(model_, latency_, info_);
    // Told from the event queue, never inside the device's own signal.
    connect(device.get(), &hid::HidDevice::removed, this, &HidBackend::changed, Qt::QueuedConnection);
    // A QPointer, so it turns null when the caller destroys the device it now owns.
    opened_ = device.get();
    return device;
}

QString FirmwareBackend::openFailure(const QString& path) const {
    return path == info_.path && refuseOpenWith != 0 ? hid::DescribeOpenError(refuseOpenWith) : QString();
}

void FirmwareBackend::pump() {
    if (opened_) opened_->pumpModel();
    // The list follows the model at once, while the device's own events still wait for the event
    // loop.
    Q_EMIT changed();
}

std::vector<std::unique_ptr<hid::HidBackend>> FirmwareBackend::Only(FirmwareBackend* backend) {
    std::vector<std::unique_ptr<hid::HidBackend>> backends;
    // Takes ownership of the raw pointer, so it must come from new and have no other owner.
    backends.emplace_back(backend);
    return backends;
}

}  // namespace varkel::sim
