// The HID layer that the device link talks to: one device list fed by
// backends (hidraw nodes, virtual devices over Unix sockets), and the
// devices it hands out. Everything here is used on the interface thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "platform/hid/report_layout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace varkel::hid {

struct DeviceInfo {
    QString path;  // unique in the list: "/dev/hidrawN" or "virtual:<socket path>"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t release = 0;  // bcdDevice
    QString productName;
    ReportLayout layout;
    bool isVirtual = false;
};

// An open (checked-out) device.
class HidDevice : public QObject {
    Q_OBJECT
public:
    ~HidDevice() override = default;

    virtual const DeviceInfo& info() const = 0;
    // False once the device was unplugged or its connection failed.
    virtual bool isPresent() const = 0;
    // report[0] is the report id. True when the whole report was written.
    virtual bool writeOutput(std::span<const uint8_t> report) = 0;
    // Reads feature report `id`; `length` counts the id byte. The answer
    // starts with the report id. nullopt on failure or time-out.
    virtual std::optional<QByteArray> getFeature(uint8_t id, int length) = 0;
    // report[0] is the report id.
    virtual bool setFeature(std::span<const uint8_t> report) = 0;

Q_SIGNALS:
    // One input report (byte 0 = report id), delivered on the interface
    // thread in the order the device sent them.
    void inputReport(const QByteArray& report);
    // The device went away; emitted once.
    void removed();
};

}  // namespace varkel::hid
