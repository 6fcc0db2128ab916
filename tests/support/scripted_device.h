// A HID device whose answers the test writes: it records every report the
// link sends and, unless told otherwise, acknowledges each command from the
// event queue.
#pragma once

#include "sim/firmware_hid_device.h"

#include <QTimer>

#include <functional>
#include <map>
#include <vector>

namespace varkel::testing {

class ScriptedDevice : public hid::HidDevice {
public:
    ScriptedDevice() : info_(sim::SimulatedKeyboardInfo()) {}

    const hid::DeviceInfo& info() const override { return info_; }
    bool isPresent() const override { return present; }
    bool writeOutput(std::span<const uint8_t> report) override {
        if (!present) return false;
        written.emplace_back(report.begin(), report.end());
        if (autoAck) {
            const uint8_t code = report[1];
            QTimer::singleShot(0, this, [this, code] { send({code}); });
        }
        return true;
    }
    std::optional<QByteArray> getFeature(uint8_t id, int length) override {
        askedLengths[id] = length;
        if (!present) return std::nullopt;
        auto it = features.find(id);
        if (it == features.end()) return std::nullopt;
        return it->second;
    }
    bool setFeature(std::span<const uint8_t> report) override {
        if (!present) return false;
        written.emplace_back(report.begin(), report.end());
        return true;
    }

    // Emits an input report 9 whose payload starts with `payload` (63 bytes
    // after the id unless `extra` says otherwise).
    void send(std::vector<uint8_t> payload, int totalLength = 64, uint8_t id = 9) {
        QByteArray report(totalLength, '\0');
        report[0] = static_cast<char>(id);
        for (std::size_t i = 0; i < payload.size() && static_cast<int>(i) + 1 < totalLength; ++i)
            report[static_cast<int>(i) + 1] = static_cast<char>(payload[i]);
        Q_EMIT inputReport(report);
    }
    void setFeature(uint8_t id, std::vector<uint8_t> data) {
        QByteArray answer(1, static_cast<char>(id));
        answer.append(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
        features[id] = answer;
    }
    void unplug() {
        present = false;
        Q_EMIT removed();
    }

    hid::DeviceInfo info_;
    bool present = true;
    bool autoAck = true;
    std::vector<std::vector<uint8_t>> written;
    std::map<uint8_t, QByteArray> features;
    std::map<uint8_t, int> askedLengths;
};

}  // namespace varkel::testing
