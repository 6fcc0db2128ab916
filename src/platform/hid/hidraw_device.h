// A checked-out hidraw device. Reports are written and feature reports
// exchanged through hidapi; input reports are read from a descriptor of our
// own on the node by a worker thread that sleeps until one arrives, and
// handed to the interface thread in order.
#pragma once

#include "platform/hid/hid_device.h"
#include "platform/hid/report_reader.h"

#include <memory>

struct hid_device_;

namespace varkel::hid {

class HidrawDevice : public HidDevice {
    Q_OBJECT
public:
    // Takes ownership of the open hidapi handle and of `readFd`, a second
    // descriptor open on the same node.
    HidrawDevice(hid_device_* handle, int readFd, DeviceInfo info);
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

    hid_device_* handle_;
    int readFd_;
    DeviceInfo info_;
    bool present_ = true;
    std::unique_ptr<ReportReader> reader_;
};

}  // namespace varkel::hid
