#include "platform/hid/hidraw_device.h"

#include <hidapi/hidapi.h>

#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace varkel::hid {
namespace {

// How often the reader looks at the stop flag while the device is quiet.
constexpr int kReadPollMs = 50;
// Larger than any report a full-speed or high-speed HID device sends.
constexpr size_t kReadBufferSize = 4096;

}  // namespace

HidrawDevice::HidrawDevice(hid_device_* handle, DeviceInfo info) : handle_(handle), info_(std::move(info)) {
    reader_ = std::thread([this] { readLoop(); });
}

HidrawDevice::~HidrawDevice() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    hid_close(handle_);
}

void HidrawDevice::readLoop() {
    // Without report ids hidraw hands over bare data; the list promises byte
    // 0 = report id, so such reports get a 0 in front.
    const bool prefixId = info_.layout.inputIds.empty();
    std::vector<uint8_t> buffer(kReadBufferSize + 1);
    while (!stop_) {
        uint8_t* into = buffer.data() + (prefixId ? 1 : 0);
        const int n = hid_read_timeout(handle_, into, kReadBufferSize, kReadPollMs);
        if (n < 0) {
            QMetaObject::invokeMethod(this, &HidrawDevice::markRemoved, Qt::QueuedConnection);
            return;
        }
        if (n == 0) continue;
        buffer[0] = prefixId ? 0 : buffer[0];
        QByteArray report(reinterpret_cast<const char*>(buffer.data()), n + (prefixId ? 1 : 0));
        // Posted to this object: the reports arrive on the interface thread
        // in the order they were read, and are dropped if the device goes.
        QMetaObject::invokeMethod(
            this, [this, report = std::move(report)] { if (present_) Q_EMIT inputReport(report); }, Qt::QueuedConnection);
    }
}

bool HidrawDevice::writeOutput(std::span<const uint8_t> report) {
    if (!present_ || report.empty()) return false;
    const int n = hid_write(handle_, report.data(), report.size());
    return n == static_cast<int>(report.size());
}

std::optional<QByteArray> HidrawDevice::getFeature(uint8_t id, int length) {
    if (!present_ || length < 1) return std::nullopt;
    std::vector<uint8_t> buffer(static_cast<size_t>(length), 0);
    buffer[0] = id;
    const int n = hid_get_feature_report(handle_, buffer.data(), buffer.size());
    if (n < 1) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), std::min(n, length));
}

bool HidrawDevice::setFeature(std::span<const uint8_t> report) {
    if (!present_ || report.empty()) return false;
    return hid_send_feature_report(handle_, report.data(), report.size()) == static_cast<int>(report.size());
}

void HidrawDevice::markRemoved() {
    if (!present_) return;
    present_ = false;
    stop_ = true;
    Q_EMIT removed();
}

}  // namespace varkel::hid
