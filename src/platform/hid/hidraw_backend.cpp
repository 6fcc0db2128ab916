/*
 * Finds hidraw devices through hidapi, reads their report layouts from sysfs and opens them on
 * request. A udev monitor only says when to look: each batch of its events ends in a full rescan,
 * which replaces `devices_` and emits changed(). Opening works from that last list, so a path must
 * have been seen by a rescan first. `opened_` keeps non-owning pointers to the devices handed out,
 * so that an unplug event can reach them; `openFailures_` keeps the reason for the last failed
 * open of each path.
 */
#include "platform/hid/hidraw_backend.h"

#include "platform/hid/hidraw_device.h"
#include "platform/hid/open_failure.h"
#include "platform/hid/report_descriptor.h"

#include <hidapi/hidapi.h>
#include <libudev.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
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

HidrawBackend::HidrawBackend(QObject* parent) : HidBackend(parent) {
    if (hid_init() != 0) problem_ = QStringLiteral("hidapi could not start");
    udev_ = udev_new();
    // The "udev" source delivers events after udev has applied its rules, so the device node is
    // set up by the time an event arrives.
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // The filter has to be in place before receiving is switched on; the null device type lets
    // every hidraw event through.
    if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) == 0 &&
        udev_monitor_enable_receiving(monitor_) == 0) {
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &HidrawBackend::onUdevEvent);
    } else {
        problem_ = QStringLiteral("no udev monitor: USB keyboards plugged in later are not noticed");
    }
    // Fills `devices_` for the first caller; nobody can be connected to changed() yet.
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
    QSet<QString> seen;
    // Zero for vendor and product matches every device. With none found the list is null: the loop
    // does not run, and freeing null does nothing.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* d = list; d; d = d->next) {
        const QString path = QString::fromLocal8Bit(d->path);
        // hidapi lists a device once per top-level collection.
        if (seen.contains(path)) continue;
        seen.insert(path);
        DeviceInfo info;
        info.path = path;
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.release = d->release_number;
        if (d->product_string) info.productName = QString::fromWCharArray(d->product_string);
        // Without a readable descriptor the device is still listed, with a default layout.
        if (const auto descriptor = ReadHidrawDescriptor(path)) info.layout = ParseReportLayout(*descriptor);
        found.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    // Drops entries whose device object has been destroyed; their pointer has become null.
    for (auto it = opened_.begin(); it != opened_.end();)
        it = it->second ? std::next(it) : opened_.erase(it);
    // Stored before the signal, because a listener asks devices() from within its handler.
    devices_ = std::move(found);
    Q_EMIT changed();
}

namespace {

// The node opened as hidapi opens it; -1 with errno set on failure.
int OpenNode(const QString& path) {
    // Needs both read and write access. O_CLOEXEC keeps the descriptor out of programs started
    // later, and O_NONBLOCK lets a read with nothing waiting return at once.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

std::unique_ptr<HidDevice> HidrawBackend::open(const QString& path) {
    for (const DeviceInfo& info : devices_) {
        if (info.path != path) continue;
        // Our own descriptor first: its errno says why a node cannot be
        // opened, and the reader thread sleeps on it.
        const int readFd = OpenNode(path);
        if (readFd < 0) {
            openFailures_[path] = DescribeOpenError(errno);
            return nullptr;
        }
        hid_device* handle = hid_open_path(QFile::encodeName(path).constData());
        if (!handle) {
            // A failed open leaves no handle to ask, so hidapi's general error text is used.
            const wchar_t* why = hid_error(nullptr);
            openFailures_[path] = why ? QString::fromWCharArray(why) : QStringLiteral("hidapi could not open it");
            ::close(readFd);
            return nullptr;
        }
        // Forgets an earlier failure, so that openFailure() is empty after a success.
        openFailures_.erase(path);
        auto device = std::make_unique<HidrawDevice>(handle, readFd, info);
        opened_[path] = device.get();
        return device;
    }
    return nullptr;
}

QString HidrawBackend::openFailure(const QString& path) const {
    const auto it = openFailures_.find(path);
    return it == openFailures_.end() ? QString() : it->second;
}

QString HidrawBackend::accessProblem(const QString& path) const {
    // Tries the node alone, without hidapi, and leaves the reason stored by open() as it was.
    const int fd = OpenNode(path);
    if (fd < 0) return DescribeOpenError(errno);
    ::close(fd);
    return {};
}

}  // namespace varkel::hid
