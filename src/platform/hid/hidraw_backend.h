// Real HID devices through hidapi's hidraw flavour. Arrivals and removals
// come from a libudev monitor of the "hidraw" subsystem (no polling); each
// device's report descriptor is read from sysfs and parsed with our parser.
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

    std::vector<DeviceInfo> devices_;
    std::map<QString, QPointer<HidrawDevice>> opened_;
    std::map<QString, QString> openFailures_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QString problem_;
};

}  // namespace varkel::hid
