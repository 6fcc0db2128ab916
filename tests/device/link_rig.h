// The device link wired up as the program wires it, against the firmware
// model in-process: a device list with one backend that serves the model,
// profiles and macros in a temporary program folder, and the wire as the
// keyboard received it.
#pragma once

#include "sim/firmware_hid_device.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/keyboard_connection.h"
#include "device/keyboard_leds.h"
#include "device/profile_sync.h"
#include "device/protocol.h"
#include "macros/macro_table.h"
#include "platform/hid/open_failure.h"
#include "platform/repeat/key_repeat.h"
#include "profiles/profile_files.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"
#include "profiles/profile_store.h"

namespace varkel::testing {

// Serves one firmware model as a plugged device while the model is plugged.
class FirmwareBackend : public hid::HidBackend {
public:
    FirmwareBackend(sim::FirmwareModel& model, sim::UsbLatency latency = {}, hid::DeviceInfo info = sim::SimulatedKeyboardInfo())
        : model_(model), latency_(latency), info_(std::move(info)) {}

    std::vector<hid::DeviceInfo> devices() const override {
        if (!model_.isPlugged()) return {};
        return {info_};
    }
    void rescan() override {}
    std::unique_ptr<hid::HidDevice> open(const QString& path) override {
        if (path != info_.path || !model_.isPlugged()) return nullptr;
        if (refuseOpenWith != 0) return nullptr;
        auto device = std::make_unique<sim::FirmwareHidDevice>(model_, latency_, info_);
        // Told from the event queue, never inside the device's own signal.
        connect(device.get(), &hid::HidDevice::removed, this, &HidBackend::changed, Qt::QueuedConnection);
        opened_ = device.get();
        return device;
    }
    QString openFailure(const QString& path) const override {
        return path == info_.path && refuseOpenWith != 0 ? hid::DescribeOpenError(refuseOpenWith) : QString();
    }
    sim::FirmwareHidDevice* opened() const { return opened_; }
    // An errno value: the node is listed but cannot be opened, as a hidraw
    // node without the udev rule.
    int refuseOpenWith = 0;
    // After driving the model by hand: deliver what it queued.
    void pump() {
        if (opened_) opened_->pumpModel();
        Q_EMIT changed();
    }

private:
    sim::FirmwareModel& model_;
    sim::UsbLatency latency_;
    hid::DeviceInfo info_;
    QPointer<sim::FirmwareHidDevice> opened_;
};

// A key-repeat control that remembers what was set.
class FakeKeyRepeat : public platform::KeyRepeatControl {
public:
    std::optional<int> delay() const override { return readable ? std::optional<int>(delayValue) : std::nullopt; }
    std::optional<int> speed() const override { return readable ? std::optional<int>(speedValue) : std::nullopt; }
    bool setDelay(int d, bool permanent) override {
        delayValue = d;
        calls.push_back("delay " + std::to_string(d) + (permanent ? " permanent" : " preview"));
        return true;
    }
    bool setSpeed(int s, bool permanent) override {
        speedValue = s;
        calls.push_back("speed " + std::to_string(s) + (permanent ? " permanent" : " preview"));
        return true;
    }
    bool readable = true;
    int delayValue = 1;
    int speedValue = 31;
    std::vector<std::string> calls;
};

// The wire in short, as a keyboard received it: "01", "05@100/59",
// "get20", "set32".
inline std::vector<std::string> ShortWire(const std::vector<sim::HostReport>& recorded) {
    std::vector<std::string> result;
    char text[32];
    for (const auto& r : recorded) {
        switch (r.kind) {
            case sim::HostReport::Kind::Output:
                if (r.bytes[1] == device::kReadMemory || r.bytes[1] == device::kWriteMemory ||
                    r.bytes[1] == device::kWriteSlotMemory)
                    std::snprintf(text, sizeof text, "%02x@%03x/%d", r.bytes[1], r.bytes[2] | (r.bytes[3] << 8),
                                  r.bytes[4]);
                else
                    std::snprintf(text, sizeof text, "%02x", r.bytes[1]);
                break;
            case sim::HostReport::Kind::GetFeature:
                std::snprintf(text, sizeof text, "get%d", r.bytes[0]);
                break;
            case sim::HostReport::Kind::SetFeature:
                std::snprintf(text, sizeof text, "set%d", r.bytes[0]);
                break;
        }
        result.emplace_back(text);
    }
    return result;
}

struct LinkRig {
    explicit LinkRig(int ackTimeoutMs = 5000, sim::UsbLatency latency = {})
        : app(CoreApp()),
          store(folder.path(), profiles),
          macros(store),
          backend(new FirmwareBackend(model, latency)),
          list(MakeBackends(backend)),
          link(profiles, device::LinkOptions{ackTimeoutMs}),
          leds(link, profiles),
          sync(link, leds, profiles, macros, keyRepeat, &store),
          connection(list, link, leds, sync, profiles, device::ConnectionOptions{0x3F1A, 0x0B77, 0}) {
        store.LoadProfiles(-1);
        model.setRecording(true);
        link.setReady(true);
    }

    static std::vector<std::unique_ptr<hid::HidBackend>> MakeBackends(FirmwareBackend* backend) {
        std::vector<std::unique_ptr<hid::HidBackend>> backends;
        backends.emplace_back(backend);
        return backends;
    }

    // Plugs the keyboard in as start-up does and waits for the connection.
    bool connect() {
        list.enumerateNow();
        return connection.present();
    }

    // The output reports the keyboard received, oldest first.
    std::vector<std::vector<uint8_t>> outputs() const {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& r : model.recorded())
            if (r.kind == sim::HostReport::Kind::Output) result.push_back(r.bytes);
        return result;
    }
    // The wire in short: "01", "05@100/59", "get20", "set32".
    std::vector<std::string> wire() const { return ShortWire(model.recorded()); }
    std::vector<std::string> commands() const {
        std::vector<std::string> result;
        for (const std::string& w : wire())
            if (w.rfind("get", 0) != 0 && w.rfind("set", 0) != 0) result.push_back(w);
        return result;
    }

    QCoreApplication& app;
    TempFolder folder;
    ProfileSet profiles;
    ProfileStore store;
    MacroTable macros;
    FakeKeyRepeat keyRepeat;
    sim::FirmwareModel model;
    FirmwareBackend* backend;  // owned by the list
    hid::DeviceList list;
    device::DeviceLink link;
    device::KeyboardLeds leds;
    device::ProfileSync sync;
    device::KeyboardConnection connection;
};

// The commands that read the slot area: 17 of 59 bytes and one of 21.
inline std::vector<std::string> SlotAreaReads() {
    std::vector<std::string> reads;
    char text[32];
    for (int offset = 0; offset < 1024; offset += 59) {
        std::snprintf(text, sizeof text, "03@%03x/%d", 0x900 + offset, std::min(59, 1024 - offset));
        reads.emplace_back(text);
    }
    return reads;
}

}  // namespace varkel::testing
