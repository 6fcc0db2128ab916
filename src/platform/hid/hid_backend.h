// A source of HID devices for the DeviceList: the hidraw backend, the virtual
// backend, or a fake one in tests.
#pragma once

#include "platform/hid/hid_device.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace varkel::hid {

class HidBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HidBackend() override = default;

    // The devices plugged in now, as far as the backend knows.
    virtual std::vector<DeviceInfo> devices() const = 0;
    // Looks again (used by DeviceList::enumerateNow); may Q_EMIT changed().
    virtual void rescan() = 0;
    // Opens the device at `path` for exclusive use; nullptr when it cannot.
    virtual std::unique_ptr<HidDevice> open(const QString& path) = 0;
    // True while the backend is still finding out about a device (a virtual
    // device that has not sent its HELLO yet).
    virtual bool busy() const { return false; }
    // Why the last open() of `path` failed, in one line; empty when it did
    // not fail.
    virtual QString openFailure(const QString& path) const {
        Q_UNUSED(path);
        return {};
    }
    // Tries to open `path` now and says why that fails; empty when it can be
    // opened (the node is closed again at once).
    virtual QString accessProblem(const QString& path) const {
        Q_UNUSED(path);
        return {};
    }
    // Why the backend cannot work, or empty.
    virtual QString problem() const { return {}; }
    // Devices that are there but held by another program, so that nothing
    // more is known of them (a virtual device serves one host at a time, and
    // says nothing to the next until the first has gone).
    virtual QStringList heldElsewhere() const { return {}; }

Q_SIGNALS:
    // The set of devices (or what is known about one) may have changed.
    void changed();
};

}  // namespace varkel::hid
