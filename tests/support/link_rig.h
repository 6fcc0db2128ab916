// The device link wired up as the program wires it, against the firmware
// model in-process: a device list with one backend that serves the model,
// profiles and macros in a temporary program folder, and the wire as the
// keyboard received it.
#pragma once

#include "sim/firmware_backend.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/keyboard_stack.h"
#include "device/protocol.h"
#include "device/report_trace.h"
#include "macros/macro_table.h"
#include "platform/repeat/key_repeat.h"
#include "profiles/profile_files.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"
#include "profiles/profile_store.h"

namespace varkel::testing {

// A key-repeat control that remembers what was set.
class FakeKeyRepeat : public platform::KeyRepeatControl {
public:
    bool set(int d, int s, bool permanent) override {
        delayValue = d;
        speedValue = s;
        calls.push_back("set " + std::to_string(d) + " " + std::to_string(s) + (permanent ? " permanent" : " preview"));
        return true;
    }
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

// The program's stack on the backends named, with the profiles and macros
// of a temporary program folder, following the keyboard as the program
// does. startTrace() keeps every report's trace line in `lines`.
struct StackRig {
    explicit StackRig(const hid::DeviceListOptions& backends, int ackTimeoutMs = 5000)
        : StackRig(ListAfterApp(backends), ackTimeoutMs) {}
    StackRig(std::unique_ptr<hid::DeviceList> devices, int ackTimeoutMs)
        : app(CoreApp()),
          store(folder.path(), profiles),
          macros(store),
          stack(std::move(devices), profiles, macros, keyRepeat, &store, device::LinkOptions{ackTimeoutMs}),
          connection(stack.startConnection(device::ConnectionOptions{0x3F1A, 0x0B77, 0})),
          trace([this](const QString& line) { lines.push_back(line); }) {
        store.LoadProfiles(-1);
        link.setReady(true);
    }
    // A backend watches its devices from the application's event loop: the
    // list comes after the application object.
    static std::unique_ptr<hid::DeviceList> ListAfterApp(const hid::DeviceListOptions& backends) {
        CoreApp();
        return std::make_unique<hid::DeviceList>(backends);
    }
    void startTrace() { link.setTrace(&trace); }
    bool traced(const QString& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
    }

    QCoreApplication& app;
    TempFolder folder;
    ProfileSet profiles;
    ProfileStore store;
    MacroTable macros;
    FakeKeyRepeat keyRepeat;
    device::KeyboardStack stack;
    hid::DeviceList& list = *stack.devices;
    device::DeviceLink& link = stack.link;
    device::KeyboardLeds& leds = stack.leds;
    device::ProfileSync& sync = stack.sync;
    device::ProfileCommands& profileCommands = stack.commands;
    device::KeyboardConnection& connection;
    std::vector<QString> lines;
    device::ReportTrace trace;
};

// The firmware model served in-process, made before the stack that lists it.
struct InProcessKeyboard {
    explicit InProcessKeyboard(sim::UsbLatency latency) : backend(new sim::FirmwareBackend(model, latency)) {}
    std::unique_ptr<hid::DeviceList> deviceList() {
        return std::make_unique<hid::DeviceList>(sim::FirmwareBackend::Only(backend));
    }
    QCoreApplication& app = CoreApp();
    sim::FirmwareModel model;
    sim::FirmwareBackend* backend;  // owned by the list
};

// The stack on the simulated keyboard in-process, recording what it receives.
struct LinkRig : InProcessKeyboard, StackRig {
    explicit LinkRig(int ackTimeoutMs = 5000, sim::UsbLatency latency = {})
        : InProcessKeyboard(latency), StackRig(deviceList(), ackTimeoutMs) {
        model.setRecording(true);
    }
    using StackRig::app;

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
