/*
 * Merges the devices of several backends into one list and hands each device out to one holder at
 * a time. Paths are the key throughout: queries ask the backends afresh, `lastPlugged_` remembers
 * the paths last seen so that real changes can be told from mere notices, and `checkedOut_` holds
 * the paths now in use. A backend's changed() leads to a comparison and, if the paths differ, to
 * devicesChanged(). A path leaves `checkedOut_` when its device object is destroyed.
 */
#include "platform/hid/device_list.h"

#include "platform/hid/hidraw_backend.h"
#include "platform/hid/virtual_backend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace varkel::hid {

DeviceList::DeviceList(const DeviceListOptions& options, QObject* parent) : QObject(parent) {
    // Backends are asked in the order they are added, so hidraw devices come before virtual ones
    // in devices() and in checkOutFirst.
    if (options.hidraw) addBackend(std::make_unique<HidrawBackend>());
    if (options.virtualDevices)
        addBackend(std::make_unique<VirtualBackend>(VirtualHidDevice::Timeouts{options.helloTimeout, options.featureTimeout}));
    // Taken once all backends are in, so that devices found while they were constructed do not
    // count as a change later.
    lastPlugged_ = pluggedPaths();
}

DeviceList::DeviceList(std::vector<std::unique_ptr<HidBackend>> backends, QObject* parent) : QObject(parent) {
    for (auto& backend : backends) addBackend(std::move(backend));
    lastPlugged_ = pluggedPaths();
}

DeviceList::~DeviceList() = default;

void DeviceList::addBackend(std::unique_ptr<HidBackend> backend) {
    if (!backend->problem().isEmpty()) problems_ << backend->problem();
    connect(backend.get(), &HidBackend::changed, this, &DeviceList::onBackendChanged);
    backends_.push_back(std::move(backend));
}

std::vector<DeviceInfo> DeviceList::devices() const {
    std::vector<DeviceInfo> all;
    for (const auto& backend : backends_) {
        std::vector<DeviceInfo> some = backend->devices();
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

QSet<QString> DeviceList::pluggedPaths() const {
    QSet<QString> paths;
    for (const DeviceInfo& info : devices()) paths.insert(info.path);
    return paths;
}

void DeviceList::onBackendChanged() {
    QSet<QString> now = pluggedPaths();
    // Only the set of paths is compared: a notice that alters a known device's details, such as
    // its name, emits nothing.
    if (now == lastPlugged_) return;
    lastPlugged_ = std::move(now);
    Q_EMIT devicesChanged();
}

void DeviceList::enumerateNow() {
    // Backends report what they find through changed(); that signal is
    // folded into the one below.
    {
        // Blocks this list's own signals, not its slots: onBackendChanged still runs for each
        // backend, but its devicesChanged goes nowhere.
        const QSignalBlocker blocker(this);
        for (const auto& backend : backends_) backend->rescan();
    }
    lastPlugged_ = pluggedPaths();
    Q_EMIT devicesChanged();
}

bool DeviceList::isPlugged(const QString& path) const {
    for (const DeviceInfo& info : devices())
        if (info.path == path) return true;
    return false;
}

bool DeviceList::isCheckedOut(const QString& path) const {
    return checkedOut_.contains(path);
}

std::unique_ptr<HidDevice> DeviceList::checkOut(const QString& path) {
    if (checkedOut_.contains(path)) return nullptr;
    for (const auto& backend : backends_) {
        for (const DeviceInfo& info : backend->devices()) {
            if (info.path != path) continue;
            std::unique_ptr<HidDevice> device = backend->open(path);
            // A failed open leaves `checkedOut_` untouched, so the same path can be tried again.
            if (!device) return nullptr;
            checkedOut_.insert(path);
            // The device is returned when its object goes, however that happens.
            connect(device.get(), &QObject::destroyed, this, [this, path] { checkedOut_.remove(path); });
            return device;
        }
    }
    return nullptr;
}

std::unique_ptr<HidDevice> DeviceList::checkOutFirst(const std::function<bool(const DeviceInfo&)>& match) {
    for (const DeviceInfo& info : devices()) {
        if (checkedOut_.contains(info.path) || !match(info)) continue;
        // A match that does not open is passed over: with A checked out, B matching but failing to
        // open and C matching, C is returned.
        if (std::unique_ptr<HidDevice> device = checkOut(info.path)) return device;
    }
    return nullptr;
}

HidBackend* DeviceList::backendOf(const QString& path) const {
    for (const auto& backend : backends_)
        for (const DeviceInfo& info : backend->devices())
            if (info.path == path) return backend.get();
    // Null for an unplugged path; the two callers below turn that into an empty text.
    return nullptr;
}

QString DeviceList::openFailure(const QString& path) const {
    const HidBackend* backend = backendOf(path);
    return backend ? backend->openFailure(path) : QString();
}

QString DeviceList::accessProblem(const QString& path) const {
    const HidBackend* backend = backendOf(path);
    return backend ? backend->accessProblem(path) : QString();
}

void DeviceList::checkIn(std::unique_ptr<HidDevice>& device) {
    // Destroying the object emits destroyed(), which frees the path at once, so it can be checked
    // out again right after this call.
    device.reset();
}

QStringList DeviceList::heldElsewhere() const {
    QStringList held;
    for (const auto& backend : backends_) held += backend->heldElsewhere();
    return held;
}

bool DeviceList::probesPending() const {
    for (const auto& backend : backends_)
        if (backend->busy()) return true;
    return false;
}

bool DeviceList::waitForProbes(std::chrono::milliseconds timeout) {
    // The timer bounds the wait; every probe ends in an event of its own.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(timeout);
    while (probesPending() && limit.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked anew rather than read from the timer, so a probe that ends just as the time runs out
    // still counts as done.
    return !probesPending();
}

}  // namespace varkel::hid
