#include "platform/hid/hidraw_backend.h"

#include "platform/hid/hidraw_device.h"
#include "platform/hid/open_failure.h"
#include "platform/hid/report_descriptor.h"

#include <libudev.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace varkel::hid {

std::optional<std::vector<uint8_t>> ReadHidrawDescriptor(const QString& deviceNode, const QString& sysfsRoot) {
    // Only "hidrawN" names a sysfs folder of ours; nothing else is read.
    static const QRegularExpression kNodeName(QStringLiteral("^hidraw[0-9]+$"));
    // "/dev/hidraw3" becomes "hidraw3", which leads to
    // class/hidraw/hidraw3/device/report_descriptor under the sysfs root.
    const QString node = QFileInfo(deviceNode).fileName();
    if (!kNodeName.match(node).hasMatch()) return std::nullopt;
    QFile file(sysfsRoot + QStringLiteral("/class/hidraw/") + node + QStringLiteral("/device/report_descriptor"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

namespace {

// What udev knows of a hidraw node: its path, and from its HID device the
// bus, the ids and the name; for a USB device the product string and the
// release of the USB device. nullopt for a node without a HID device.
std::optional<DeviceInfo> DescribeNode(udev_device* node) {
    const char* path = udev_device_get_devnode(node);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    if (!path || !hid) return std::nullopt;
    // HID_ID is "bus:vendor:product" in hexadecimal, e.g. 0003:00003F1A:00000B77.
    const char* ids = udev_device_get_property_value(hid, "HID_ID");
    unsigned bus = 0, vendor = 0, product = 0;
    if (!ids || std::sscanf(ids, "%x:%x:%x", &bus, &vendor, &product) != 3) return std::nullopt;
    DeviceInfo info;
    info.path = QString::fromLocal8Bit(path);
    info.vendorId = static_cast<uint16_t>(vendor);
    info.productId = static_cast<uint16_t>(product);
    info.productName = QString::fromUtf8(udev_device_get_property_value(hid, "HID_NAME"));
    if (bus == BUS_USB) {
        if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(hid, "usb", "usb_device")) {
            if (const char* name = udev_device_get_sysattr_value(usb, "product")) info.productName = QString::fromUtf8(name);
            if (const char* release = udev_device_get_sysattr_value(usb, "bcdDevice"))
                info.release = static_cast<uint16_t>(std::strtoul(release, nullptr, 16));
        }
    }
    return info;
}

// The node is still the interface that was listed: a hidraw node with the
// listed ids whose report descriptor has the listed size. A keyboard pulled
// out since it was listed fails here with ENODEV, as does a node number that
// another device took over meanwhile (hidraw hands out the lowest free
// number, and the keyboard's two interfaces share their ids). Returns 0 or
// an errno value.
int CheckNode(int fd, const DeviceInfo& listed, std::optional<size_t> descriptorSize) {
    const auto failed = [] { return errno ? errno : EIO; };
    hidraw_devinfo ids{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &ids) < 0) return failed();
    if (static_cast<uint16_t>(ids.vendor) != listed.vendorId || static_cast<uint16_t>(ids.product) != listed.productId)
        return ENODEV;
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return failed();
    if (descriptorSize && static_cast<size_t>(size) != *descriptorSize) return ENODEV;
    return 0;
}

}  // namespace

HidrawBackend::HidrawBackend(QObject* parent) : HidBackend(parent) {
    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) == 0 &&
        udev_monitor_enable_receiving(monitor_) == 0) {
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &HidrawBackend::onUdevEvent);
    } else if (udev_) {
        problem_ = QStringLiteral("no udev monitor: USB keyboards plugged in later are not noticed");
    } else {
        problem_ = QStringLiteral("udev cannot be reached: no USB keyboard is found");
    }
    rescan();
}

HidrawBackend::~HidrawBackend() {
    // The notifier watches the monitor's socket, so it goes before the monitor that closes it.
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

void HidrawBackend::onUdevEvent() {
    // Drain every queued event, then look once.
    QSet<QString> removedNodes;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        // Both strings belong to `device`, so the node is copied before the unref below.
        if (action && node && qstrcmp(action, "remove") == 0) removedNodes.insert(QString::fromLocal8Bit(node));
        udev_device_unref(device);
    }
    // The call is queued, so markRemoved runs from the event loop after the rescan below, when
    // `devices_` no longer has to catch up. If the device object is destroyed first, Qt drops the
    // call.
    for (const QString& node : removedNodes) {
        const auto it = opened_.find(node);
        if (it != opened_.end() && it->second)
            QMetaObject::invokeMethod(it->second.data(), &HidrawDevice::markRemoved, Qt::QueuedConnection);
    }
    rescan();
}

void HidrawBackend::rescan() {
    std::vector<DeviceInfo> found;
    std::map<QString, size_t> sizes;
    udev_enumerate* nodes = udev_ ? udev_enumerate_new(udev_) : nullptr;
    if (nodes && udev_enumerate_add_match_subsystem(nodes, "hidraw") == 0 && udev_enumerate_scan_devices(nodes) == 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(nodes)) {
            udev_device* node = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
            if (!node) continue;  // gone since the scan
            if (std::optional<DeviceInfo> info = DescribeNode(node)) {
                if (const auto descriptor = ReadHidrawDescriptor(info->path)) {
                    info->layout = ParseReportLayout(*descriptor);
                    sizes[info->path] = descriptor->size();
                }
                found.push_back(std::move(*info));
            }
            udev_device_unref(node);
        }
    }
    if (nodes) udev_enumerate_unref(nodes);
    for (auto it = opened_.begin(); it != opened_.end();)
        it = it->second ? std::next(it) : opened_.erase(it);
    devices_ = std::move(found);
    descriptorSizes_ = std::move(sizes);
    Q_EMIT changed();
}

int HidrawBackend::openChecked(const QString& path, int& error) const {
    const auto listed = std::find_if(devices_.begin(), devices_.end(), [&](const DeviceInfo& d) { return d.path == path; });
    if (listed == devices_.end()) {
        error = ENODEV;
        return -1;
    }
    // One descriptor for everything: the reader thread sleeps on it, and
    // writes and feature requests go through it from the interface thread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const auto size = descriptorSizes_.find(path);
    error = CheckNode(fd, *listed, size == descriptorSizes_.end() ? std::nullopt : std::optional<size_t>(size->second));
    if (error == 0) return fd;
    ::close(fd);
    return -1;
}

std::unique_ptr<HidDevice> HidrawBackend::open(const QString& path) {
    const auto listed = std::find_if(devices_.begin(), devices_.end(), [&](const DeviceInfo& d) { return d.path == path; });
    if (listed == devices_.end()) return nullptr;
    int error = 0;
    const int fd = openChecked(path, error);
    if (fd < 0) {
        openFailures_[path] = DescribeOpenError(error);
        return nullptr;
    }
    openFailures_.erase(path);
    auto device = std::make_unique<HidrawDevice>(fd, *listed);
    opened_[path] = device.get();
    return device;
}

QString HidrawBackend::openFailure(const QString& path) const {
    const auto it = openFailures_.find(path);
    return it == openFailures_.end() ? QString() : it->second;
}

QString HidrawBackend::accessProblem(const QString& path) const {
    int error = 0;
    const int fd = openChecked(path, error);
    if (fd < 0) return DescribeOpenError(error);
    ::close(fd);
    return {};
}

}  // namespace varkel::hid
