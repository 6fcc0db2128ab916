#include "platform/hid/hidraw_device.h"

#include <hidapi/hidapi.h>

#include <QMetaObject>

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace varkel::hid {
namespace {

// Larger than any report a full-speed or high-speed HID device sends.
constexpr size_t kReadBufferSize = 4096;

}  // namespace

HidrawDevice::HidrawDevice(hid_device_* handle, int readFd, DeviceInfo info)
    : handle_(handle), readFd_(readFd), info_(std::move(info)) {
    reader_ = std::make_unique<ReportReader>(
        readFd_, kReadBufferSize, [this](std::span<const uint8_t> report) { deliver(report); },
        [this] { QMetaObject::invokeMethod(this, &HidrawDevice::markRemoved, Qt::QueuedConnection); });
    if (!reader_->running()) present_ = false;
}

HidrawDevice::~HidrawDevice() {
    reader_.reset();
    ::close(readFd_);
    hid_close(handle_);
}

// On the reader thread.
void HidrawDevice::deliver(std::span<const uint8_t> report) {
    // Without report ids hidraw hands over bare data; the list promises byte
    // 0 = report id, so such reports get a 0 in front.
    QByteArray bytes;
    if (info_.layout.inputIds.empty()) bytes.append('\0');
    bytes.append(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
    // Posted to this object: the reports arrive on the interface thread in
    // the order they were read, and are dropped if the device goes.
    QMetaObject::invokeMethod(
        this, [this, bytes = std::move(bytes)] { if (present_) Q_EMIT inputReport(bytes); }, Qt::QueuedConnection);
}

bool HidrawDevice::writeOutput(std::span<const uint8_t> report) {
    if (!present_ || report.empty()) return false;
    const int n = hid_write(handle_, report.data(), report.size());
    if (n == static_cast<int>(report.size())) return true;
    noticeRemoval();
    return false;
}

std::optional<QByteArray> HidrawDevice::getFeature(uint8_t id, int length) {
    if (!present_ || length < 1) return std::nullopt;
    std::vector<uint8_t> buffer(static_cast<size_t>(length), 0);
    buffer[0] = id;
    const int n = hid_get_feature_report(handle_, buffer.data(), buffer.size());
    if (n < 1) {
        noticeRemoval();
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), std::min(n, length));
}

bool HidrawDevice::setFeature(std::span<const uint8_t> report) {
    if (!present_ || report.empty()) return false;
    if (hid_send_feature_report(handle_, report.data(), report.size()) == static_cast<int>(report.size())) return true;
    noticeRemoval();
    return false;
}

void HidrawDevice::noticeRemoval() {
    // A removed node hangs up at once, before udev tells anyone: the caller
    // of the failed request learns from isPresent() that the keyboard went.
    pollfd node{readFd_, 0, 0};
    if (::poll(&node, 1, 0) != 1 || !(node.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    if (!present_) return;
    present_ = false;
    QMetaObject::invokeMethod(this, [this] { Q_EMIT removed(); }, Qt::QueuedConnection);
}

void HidrawDevice::markRemoved() {
    if (!present_) return;
    present_ = false;
    Q_EMIT removed();
}

}  // namespace varkel::hid
