#include "sim/firmware_hid_device.h"

#include <chrono>
#include <thread>

namespace varkel::sim {

hid::DeviceInfo SimulatedKeyboardInfo(uint16_t vendorId, uint16_t productId, const QString& path) {
    hid::DeviceInfo info;
    info.path = path;
    info.vendorId = vendorId;
    info.productId = productId;
    info.release = 0x0110;
    info.productName = QStringLiteral("Varkel Gaming Keyboard (simulated)");
    info.isVirtual = true;
    hid::ReportLayout& l = info.layout;
    l.usagePage = 0xFF19;
    l.usage = 0xFF19;
    l.inputIds = {kCommandReportId};
    l.outputIds = {kCommandReportId};
    l.featureIds = {16, 17, 18, 19, 20, 21, 22, 32, 33, 34, 35};
    l.inputLength = kReportLength;
    l.outputLength = kReportLength;
    int longest = 0;
    for (uint8_t id : l.featureIds) longest = std::max(longest, FeatureDataSize(id));
    l.featureLength = longest + 1;
    return info;
}

FirmwareHidDevice::FirmwareHidDevice(FirmwareModel& model, UsbLatency latency, hid::DeviceInfo info,
                                     std::function<int64_t()> clockMs, QObject* parent)
    : model_(model), latency_(latency), info_(std::move(info)), clockMs_(std::move(clockMs)) {
    setParent(parent);
    elapsed_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FirmwareHidDevice::deliverDue);
    present_ = model_.isPlugged();
}

int64_t FirmwareHidDevice::now() const { return clockMs_ ? clockMs_() : elapsed_.elapsed(); }

bool FirmwareHidDevice::writeOutput(std::span<const uint8_t> report) {
    if (!present_ || report.size() != static_cast<std::size_t>(info_.layout.outputLength)) return false;
    if (!model_.handleOutput(report, now())) return false;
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
    const qint64 t = elapsed_.elapsed();
    for (FirmwareEvent& e : model_.takeEvents()) {
        qint64 due = t + inboundDelayMs + e.extraDelayMs;
        if (e.kind == FirmwareEvent::Kind::InputReport) due += latency_.deviceToHostMs;
        // Reports leave in the order the keyboard queued them: a held-back
        // answer holds back what follows it.
        if (!queue_.empty()) due = std::max(due, queue_.back().dueMs);
        queue_.push_back({due, std::move(e)});
    }
    scheduleNext();
}

void FirmwareHidDevice::scheduleNext() {
    if (queue_.empty()) return;
    const qint64 wait = std::max<qint64>(0, queue_.front().dueMs - elapsed_.elapsed());
    // Even with no latency the answer comes from the event loop, later than
    // the write that caused it.
    if (!timer_.isActive() || timer_.remainingTime() > wait) timer_.start(static_cast<int>(wait));
}

void FirmwareHidDevice::deliverDue() {
    const qint64 t = elapsed_.elapsed();
    while (!queue_.empty() && queue_.front().dueMs <= t) {
        FirmwareEvent e = std::move(queue_.front().event);
        queue_.pop_front();
        if (!present_) continue;
        if (e.kind == FirmwareEvent::Kind::Unplugged) {
            present_ = false;
            queue_.clear();
            emit removed();
            return;
        }
        if (e.kind == FirmwareEvent::Kind::InputReport)
            emit inputReport(QByteArray(reinterpret_cast<const char*>(e.report.data()),
                                        static_cast<qsizetype>(e.report.size())));
    }
    scheduleNext();
}

}  // namespace varkel::sim
