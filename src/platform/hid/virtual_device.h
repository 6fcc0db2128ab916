// The host side of one virtual HID device connection: a checked-out virtual
// device. Made by VirtualBackend::open; see device_list.h for how it is used.
#pragma once

#include "platform/hid/hid_device.h"
#include "platform/hid/virtual_wire.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace varkel::platform {
class LocalSocket;
}

namespace varkel::hid {

// A device's HELLO as the device list shows it.
DeviceInfo DeviceInfoFromHello(const wire::Hello& hello, const QString& socketPath);

// The list path of the virtual device whose socket is `socketPath`.
QString VirtualDevicePath(const QString& socketPath);

class VirtualHidDevice : public HidDevice {
    Q_OBJECT
public:
    struct Timeouts {
        std::chrono::milliseconds hello{1000};
        std::chrono::milliseconds feature{1000};
    };

    // Connects and waits for HELLO; nullptr when there is no device there or
    // it sends no HELLO in time.
    static std::unique_ptr<VirtualHidDevice> open(const QString& socketPath, Timeouts timeouts);
    ~VirtualHidDevice() override;

    const DeviceInfo& info() const override { return info_; }
    bool isPresent() const override { return present_; }
    bool writeOutput(std::span<const uint8_t> report) override;
    std::optional<QByteArray> getFeature(uint8_t id, int length) override;
    bool setFeature(std::span<const uint8_t> report) override;

private:
    VirtualHidDevice(platform::LocalSocket* socket, DeviceInfo info, wire::FrameReader reader, Timeouts timeouts);

    bool send(wire::MessageType type, std::span<const uint8_t> payload);
    // Sends a feature request and waits for the answer with its sequence.
    std::optional<wire::Frame> request(wire::MessageType type, wire::MessageType answerType,
                                       const std::vector<uint8_t>& payload, uint16_t sequence);
    void readAvailable();
    void dispatchFrames();
    void scheduleDelivery();
    void deliverInput();
    void markRemoved();

    platform::LocalSocket* socket_;
    DeviceInfo info_;
    wire::FrameReader reader_;
    Timeouts timeouts_;
    bool present_ = true;
    bool removedSent_ = false;
    bool deliveryScheduled_ = false;
    uint16_t nextSequence_ = 1;
    // The one feature request waiting for its answer.
    std::optional<uint16_t> awaitedSequence_;
    wire::MessageType awaitedType_ = wire::MessageType::Feature;
    std::optional<wire::Frame> answer_;
    std::deque<QByteArray> pendingInput_;
};

}  // namespace varkel::hid
