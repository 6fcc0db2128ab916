// A checked-out hidraw device, on one descriptor of its node: output reports
// are written to it and feature reports exchanged through the kernel's
// hidraw requests on the calling (interface) thread, while a worker thread
// sleeps in poll() on it until an input report arrives and hands each one to
// the interface thread in order.
#pragma once

#include "platform/hid/hid_device.h"
#include "platform/hid/report_reader.h"

#include <memory>

namespace varkel::hid {

class HidrawDevice : public HidDevice {
    Q_OBJECT
public:
    // Takes ownership of `fd`, the node opened read-write and non-blocking.
    HidrawDevice(int fd, DeviceInfo info);
    ~HidrawDevice() override;

    const DeviceInfo& info() const override { return info_; }
    bool isPresent() const override { return present_; }
    bool writeOutput(std::span<const uint8_t> report) override;
    std::optional<QByteArray> getFeature(uint8_t id, int length) override;
    bool setFeature(std::span<const uint8_t> report) override;

    // The device node went away (udev) or a read failed.
    void markRemoved();

private:
    void deliver(std::span<const uint8_t> report);
    // After a failed request: marks the device gone when its node hung up.
    void noticeRemoval();

    int fd_;
    DeviceInfo info_;
    bool present_ = true;
    std::unique_ptr<ReportReader> reader_;
};

}  // namespace varkel::hid
