// The one list of HID devices of the program, fed by backends (hidraw and
// virtual devices). Lives on the interface thread.
//
// Usage (device link):
//   DeviceList list;                         // hidraw + virtual backends
//   connect(&list, &DeviceList::devicesChanged, ...);
//   list.enumerateNow();                     // emits devicesChanged at once
//   for (const DeviceInfo& d : list.devices()) ...
//   std::unique_ptr<HidDevice> dev = list.checkOutFirst(matchTest);
//   ... dev->writeOutput(...); dev->getFeature(16, 8); signals inputReport, removed
//   list.checkIn(dev);                       // closes it, dev becomes null
//
// A device stays checked out until its object is destroyed (checkIn does that
// at once). Do not destroy a device from inside one of its own signal
// handlers; check it in from devicesChanged or later.
//
// Command-line tools without a running event loop call waitForProbes() after
// construction so that virtual devices have answered before devices().
#pragma once

#include "platform/hid/hid_backend.h"
#include "platform/hid/hid_device.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace varkel::hid {

struct DeviceListOptions {
    bool hidraw = true;
    bool virtualDevices = true;
    // How long a virtual device may take for HELLO and for a feature answer.
    std::chrono::milliseconds helloTimeout{1000};
    std::chrono::milliseconds featureTimeout{1000};
};

class DeviceList : public QObject {
    Q_OBJECT
public:
    explicit DeviceList(const DeviceListOptions& options = {}, QObject* parent = nullptr);
    // With backends of the caller's choice (tests).
    explicit DeviceList(std::vector<std::unique_ptr<HidBackend>> backends, QObject* parent = nullptr);
    ~DeviceList() override;

    // Every plugged device, real and virtual.
    std::vector<DeviceInfo> devices() const;
    // Asks every backend to look again and emits devicesChanged once,
    // synchronously, whether or not anything changed.
    void enumerateNow();
    // True while a device with this path is plugged in.
    bool isPlugged(const QString& path) const;
    bool isCheckedOut(const QString& path) const;

    // Opens a plugged device that is not checked out; nullptr otherwise.
    std::unique_ptr<HidDevice> checkOut(const QString& path);
    // Tests every plugged device not checked out, in list order, and checks
    // out the first one that passes `match` and opens.
    std::unique_ptr<HidDevice> checkOutFirst(const std::function<bool(const DeviceInfo&)>& match);
    // Why the last checkOut of a plugged device failed to open it (one line,
    // for the trace); empty when it did not fail.
    QString openFailure(const QString& path) const;
    // Tries to open a plugged device now and says why that fails; empty when
    // it can be opened or is not plugged.
    QString accessProblem(const QString& path) const;
    // Returns the device: closes and destroys it, `device` becomes null.
    void checkIn(std::unique_ptr<HidDevice>& device);

    // Runs the event loop until no virtual device is still being asked for
    // its HELLO, or the time is up. True when none is pending.
    bool waitForProbes(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    // Whether a backend is still finding out about a device.
    bool probesPending() const;

    // Devices that are there but held by another program (see
    // HidBackend::heldElsewhere).
    QStringList heldElsewhere() const;

    // Messages of backends that could not start (e.g. an unsafe virtual
    // device folder); empty when all is well.
    QStringList problems() const { return problems_; }

Q_SIGNALS:
    // The set of plugged devices changed (or enumerateNow was called).
    void devicesChanged();

private:
    void addBackend(std::unique_ptr<HidBackend> backend);
    void onBackendChanged();
    QSet<QString> pluggedPaths() const;
    HidBackend* backendOf(const QString& path) const;

    std::vector<std::unique_ptr<HidBackend>> backends_;
    QSet<QString> lastPlugged_;
    QSet<QString> checkedOut_;
    QStringList problems_;
};

}  // namespace varkel::hid
