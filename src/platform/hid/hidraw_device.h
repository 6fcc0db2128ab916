// A checked-out hidraw device, opened through hidapi. Input reports are read
// on a worker thread and handed to the interface thread in order.
#pragma once

#include "platform/hid/hid_device.h"

#include <atomic>
#include <thread>

struct hid_device_;

namespace varkel::hid {

class HidrawDevice : public HidDevice {
    Q_OBJECT
public:
    // Takes ownership of the open hidapi handle.
    HidrawDevice(hid_device_* handle, DeviceInfo info);
    ~HidrawDevice() override;

    const DeviceInfo& info() const override { return info_; }
    bool isPresent() const override { return present_; }
    bool writeOutput(std::span<const uint8_t> report) override;
    std::optional<QByteArray> getFeature(uint8_t id, int length) override;
    bool setFeature(std::span<const uint8_t> report) override;

    // The device node went away (udev) or a read failed.
    void markRemoved();

private:
    void readLoop();

    hid_device_* handle_;
    DeviceInfo info_;
    bool present_ = true;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace varkel::hid
