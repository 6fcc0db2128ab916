#include "platform/hid/hidraw_device.h"

#include <QMetaObject>

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace varkel::hid {
namespace {

// Larger than any report a full-speed or high-speed HID device sends.
constexpr size_t kReadBufferSize = 4096;

// The feature requests carry their length in the request code, which has
// room for 14 bits; hidraw takes no longer report anyway.
constexpr size_t kLongestFeatureReport = _IOC_SIZEMASK;

// A request that the kernel did not finish because a signal came in is
// asked again.
template <typename Call>
auto Restarting(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

}  // namespace

HidrawDevice::HidrawDevice(int fd, DeviceInfo info) : fd_(fd), info_(std::move(info)) {
    reader_ = std::make_unique<ReportReader>(
        fd_, kReadBufferSize, [this](std::span<const uint8_t> report) { deliver(report); },
        [this] { QMetaObject::invokeMethod(this, &HidrawDevice::markRemoved, Qt::QueuedConnection); });
    if (!reader_->running()) present_ = false;
}

HidrawDevice::~HidrawDevice() {
    reader_.reset();
    ::close(fd_);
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
    // hidraw hands the report to the bus whole, or fails.
    const ssize_t n = Restarting([&] { return ::write(fd_, report.data(), report.size()); });
    if (n == static_cast<ssize_t>(report.size())) return true;
    noticeRemoval();
    return false;
}

std::optional<QByteArray> HidrawDevice::getFeature(uint8_t id, int length) {
    if (!present_ || length < 1 || static_cast<size_t>(length) > kLongestFeatureReport) return std::nullopt;
    std::vector<uint8_t> buffer(static_cast<size_t>(length), 0);
    buffer[0] = id;
    const int n = Restarting([&] { return ::ioctl(fd_, HIDIOCGFEATURE(buffer.size()), buffer.data()); });
    if (n < 1) {
        noticeRemoval();
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), std::min(n, length));
}

bool HidrawDevice::setFeature(std::span<const uint8_t> report) {
    if (!present_ || report.empty() || report.size() > kLongestFeatureReport) return false;
    // The request only reads the report; the kernel's signature wants it
    // writable.
    auto* bytes = const_cast<uint8_t*>(report.data());
    if (Restarting([&] { return ::ioctl(fd_, HIDIOCSFEATURE(report.size()), bytes); }) ==
        static_cast<int>(report.size()))
        return true;
    noticeRemoval();
    return false;
}

void HidrawDevice::noticeRemoval() {
    // A removed node hangs up at once, before udev tells anyone: the caller
    // of the failed request learns from isPresent() that the keyboard went.
    pollfd node{fd_, 0, 0};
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
