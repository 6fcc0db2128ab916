// Real HID devices on their hidraw nodes. The list comes from libudev (the
// "hidraw" subsystem, with the ids and names of the parent HID and USB
// devices), and arrivals and removals from a libudev monitor (no polling);
// each device's report descriptor is read from sysfs and parsed with our
// parser. A device is opened on its node with the kernel's hidraw requests.
#pragma once

#include "platform/hid/hid_backend.h"
#include "platform/hid/report_layout.h"

#include <QPointer>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace varkel::hid {

class HidrawDevice;

// The report descriptor of /dev/hidrawN from
// <sysfsRoot>/class/hidraw/hidrawN/device/report_descriptor; nullopt when it
// cannot be read.
std::optional<std::vector<uint8_t>> ReadHidrawDescriptor(const QString& deviceNode,
                                                         const QString& sysfsRoot = QStringLiteral("/sys"));

class HidrawBackend : public HidBackend {
    Q_OBJECT
public:
    explicit HidrawBackend(QObject* parent = nullptr);
    ~HidrawBackend() override;

    std::vector<DeviceInfo> devices() const override { return devices_; }
    void rescan() override;
    std::unique_ptr<HidDevice> open(const QString& path) override;
    QString problem() const override { return problem_; }
    QString openFailure(const QString& path) const override;
    QString accessProblem(const QString& path) const override;

private:
    void onUdevEvent();
    // The listed device at `path` opened and checked; -1 with `error` set
    // (an errno value) when it cannot be.
    int openChecked(const QString& path, int& error) const;

    std::vector<DeviceInfo> devices_;
    // The size of each listed device's report descriptor, where sysfs had it.
    std::map<QString, size_t> descriptorSizes_;
    std::map<QString, QPointer<HidrawDevice>> opened_;
    std::map<QString, QString> openFailures_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QString problem_;
};

}  // namespace varkel::hid
