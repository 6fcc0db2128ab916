/*
 * Turns the calls of a HID device into calls on the firmware model and brings the model's events
 * back as signals. After each request the events the model has queued are collected, given a delay
 * and passed to the scheduler, which calls deliver() from the event loop. Feature requests instead
 * return their answer directly and block the caller for the modelled round trip.
 */
#include "sim/firmware_hid_device.h"

#include "platform/hid/report_descriptor.h"
#include "sim/keyboard_layout.h"

#include <chrono>
#include <thread>

namespace varkel::sim {

std::vector<uint8_t> KeyboardReportDescriptor() {
    return hid::BuildKeyboardDescriptor({kSimKeyRows, kSimKeyColumns, kSimLedRows, kSimLedColumns});
}

hid::DeviceInfo SimulatedKeyboardInfo(uint16_t vendorId, uint16_t productId, const QString& path) {
    hid::DeviceInfo info;
    info.path = path;
    info.vendorId = vendorId;
    info.productId = productId;
    info.release = 0x0110;
    info.productName = QStringLiteral("Varkel Gaming Keyboard (simulated)");
    info.isVirtual = true;
    // Parsed from the descriptor itself, so the lengths checked on writing agree with what it
    // declares.
    info.layout = hid::ParseReportLayout(KeyboardReportDescriptor());
    return info;
}

FirmwareHidDevice::FirmwareHidDevice(FirmwareModel& model, UsbLatency latency, hid::DeviceInfo info,
                                     std::function<int64_t()> clockMs, QObject* parent)
    : model_(model),
      latency_(latency),
      info_(std::move(info)),
      clockMs_(std::move(clockMs)),
      scheduler_([this](FirmwareEvent& e) { deliver(e); }) {
    setParent(parent);
    elapsed_.start();
    present_ = model_.isPlugged();
}

int64_t FirmwareHidDevice::now() const { return clockMs_ ? clockMs_() : elapsed_.elapsed(); }

bool FirmwareHidDevice::writeOutput(std::span<const uint8_t> report) {
    // The length must match exactly, although the model itself would pad a shorter report.
    if (!present_ || report.size() != static_cast<std::size_t>(info_.layout.outputLength)) return false;
    if (!model_.handleOutput(report, now())) return false;
    // With 2 ms out and 3 ms back, the answer is due after 5 ms, plus any extra delay the event
    // carries.
    collect(latency_.hostToDeviceMs);
    return true;
}

void FirmwareHidDevice::waitRoundTrip() const {
    // A feature report is a control transfer: the call itself takes the
    // round trip, as on a real bus.
    const int ms = latency_.hostToDeviceMs + latency_.deviceToHostMs;
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::optional<QByteArray> FirmwareHidDevice::getFeature(uint8_t id, int length) {
    if (!present_) return std::nullopt;
    waitRoundTrip();
    const auto answer = model_.getFeature(id, length, now());
    // No added outbound delay, since the round trip has already been waited out above.
    collect(0);
    if (!answer) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(answer->data()), static_cast<qsizetype>(answer->size()));
}

bool FirmwareHidDevice::setFeature(std::span<const uint8_t> report) {
    if (!present_) return false;
    waitRoundTrip();
    const bool ok = model_.setFeature(report, now());
    collect(0);
    return ok;
}

void FirmwareHidDevice::pumpModel() { collect(0); }

void FirmwareHidDevice::collect(int inboundDelayMs) {
    for (FirmwareEvent& e : model_.takeEvents()) {
        int delay = inboundDelayMs + e.extraDelayMs;
        if (e.kind == FirmwareEvent::Kind::InputReport) delay += latency_.deviceToHostMs;
        scheduler_.add(std::move(e), delay);  // delay was read before the move
    }
}

void FirmwareHidDevice::deliver(FirmwareEvent& e) {
    // Nothing shown sets present_ back to true, so a keyboard plugged in again needs a new device
    // object.
    if (!present_) return;
    if (e.kind == FirmwareEvent::Kind::Unplugged) {
        // Cleared before the signal, so its receivers already see the device as absent, and events
        // queued behind the unplugging are discarded.
        present_ = false;
        scheduler_.clear();
        Q_EMIT removed();
    } else if (e.kind == FirmwareEvent::Kind::InputReport) {
        Q_EMIT inputReport(QByteArray(reinterpret_cast<const char*>(e.report.data()),
                                    static_cast<qsizetype>(e.report.size())));
    }
}

}  // namespace varkel::sim
