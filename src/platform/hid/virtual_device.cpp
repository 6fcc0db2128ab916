/*
 * Opens a connection to a virtual device's socket, reads its HELLO and then carries reports both
 * ways in frames. Bytes from the socket go through the frame reader into dispatchFrames(), which
 * queues input reports for the event loop and hands a matching feature answer to the waiting
 * request. Feature calls block their caller until that answer, the deadline or the end of the
 * connection. A lost connection or a broken frame stream ends in markRemoved(), after which sends
 * and requests are refused.
 */
#include "platform/hid/virtual_device.h"

#include "platform/hid/report_descriptor.h"

#include "platform/socket/local_socket.h"

#include <QDeadlineTimer>
#include <QPointer>

namespace varkel::hid {
namespace {

constexpr uint8_t kStatusOk = 0;

// The view owns nothing, so it is good only while `data` lives unchanged. A temporary passed in
// lasts until the end of the calling statement.
std::span<const uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

}  // namespace

QString VirtualDevicePath(const QString& socketPath) {
    return QStringLiteral("virtual:") + socketPath;
}

DeviceInfo DeviceInfoFromHello(const wire::Hello& hello, const QString& socketPath) {
    DeviceInfo info;
    info.path = VirtualDevicePath(socketPath);
    info.vendorId = hello.vendorId;
    info.productId = hello.productId;
    info.release = hello.release;
    info.productName = QString::fromUtf8(hello.productName.data(), static_cast<qsizetype>(hello.productName.size()));
    info.layout = ParseReportLayout(hello.descriptor);
    info.isVirtual = true;
    return info;
}

std::unique_ptr<VirtualHidDevice> VirtualHidDevice::open(const QString& socketPath, Timeouts timeouts) {
    auto socket = std::make_unique<platform::LocalSocket>();
    // Started before connecting, so connect and HELLO share one budget: with 1000 ms, a connect
    // that takes 300 ms leaves 700 ms for HELLO.
    const QDeadlineTimer deadline(timeouts.hello);
    if (!socket->connectTo(socketPath, timeouts.hello)) return nullptr;
    // Nothing counts before HELLO; anything else the device sends first is
    // skipped.
    wire::FrameReader reader;
    while (!deadline.hasExpired()) {
        while (std::optional<wire::Frame> frame = reader.next()) {
            if (frame->type != static_cast<uint8_t>(wire::MessageType::Hello)) continue;
            const std::optional<wire::Hello> hello = wire::DecodeHelloPayload(frame->payload);
            if (!hello) return nullptr;
            DeviceInfo info = DeviceInfoFromHello(*hello, socketPath);
            // The reader moves along with the socket because it may already hold frames that came
            // in the same read as HELLO.
            return std::unique_ptr<VirtualHidDevice>(
                new VirtualHidDevice(socket.release(), std::move(info), std::move(reader), timeouts));
        }
        if (reader.broken()) return nullptr;
        if (socket->bytesAvailable() == 0 &&
            !socket->waitForReadyRead(std::chrono::milliseconds(deadline.remainingTime())))
            return nullptr;
        reader.append(Bytes(socket->readAll()));
    }
    return nullptr;
}

VirtualHidDevice::VirtualHidDevice(platform::LocalSocket* socket, DeviceInfo info, wire::FrameReader reader, Timeouts timeouts)
    : socket_(socket), info_(std::move(info)), reader_(std::move(reader)), timeouts_(timeouts) {
    // The raw pointer comes from release() in open(); from here on this object owns the socket as
    // its parent.
    socket_->setParent(this);
    connect(socket_, &platform::LocalSocket::readyRead, this, &VirtualHidDevice::readAvailable);
    connect(socket_, &platform::LocalSocket::disconnected, this, &VirtualHidDevice::markRemoved);
    // Reports the device sent right after HELLO.
    dispatchFrames();
    // Bytes that arrived before the signals were connected may bring no further readyRead, so they
    // are fetched here. The same goes for a connection that ended early, checked next.
    if (socket_->bytesAvailable() > 0) readAvailable();
    if (!socket_->isConnected()) markRemoved();
}

VirtualHidDevice::~VirtualHidDevice() {
    // Disconnected first, so that nothing the socket emits during abort() calls into a
    // half-destroyed object.
    socket_->disconnect(this);
    socket_->abort();
}

bool VirtualHidDevice::send(wire::MessageType type, std::span<const uint8_t> payload) {
    if (!present_) return false;
    const std::vector<uint8_t> frame = wire::EncodeFrame(type, payload);
    return socket_->write(QByteArrayView(frame.data(), static_cast<qsizetype>(frame.size())), timeouts_.feature);
}

bool VirtualHidDevice::writeOutput(std::span<const uint8_t> report) {
    // One byte of the frame length goes to the message type.
    if (report.empty() || report.size() > wire::kMaxFrameLength - 1) return false;
    return send(wire::MessageType::Output, report);
}

std::optional<QByteArray> VirtualHidDevice::getFeature(uint8_t id, int length) {
    if (length < 1 || length > 0xFFFF) return std::nullopt;
    // Only read here, because the payload must carry it; request() advances the counter once it
    // accepts the call, so a refused call uses up no number.
    const uint16_t sequence = nextSequence_;
    const std::vector<uint8_t> payload =
        wire::EncodeGetFeature({sequence, id, static_cast<uint16_t>(length)});
    const std::optional<wire::Frame> answer = request(wire::MessageType::GetFeature, wire::MessageType::Feature, payload, sequence);
    // u16 sequence, u8 status, then the report.
    if (!answer || answer->payload.size() < 4 || answer->payload[2] != kStatusOk) return std::nullopt;
    const auto begin = answer->payload.begin() + 3;
    // The device may send more or less than asked. With length 8, a 13-byte payload holds 10
    // report bytes and is cut to 8, while a 6-byte payload gives just 3.
    const auto size = std::min<std::ptrdiff_t>(answer->payload.end() - begin, length);
    return QByteArray(reinterpret_cast<const char*>(&*begin), static_cast<qsizetype>(size));
}

bool VirtualHidDevice::setFeature(std::span<const uint8_t> report) {
    // Three bytes are kept free for the message type and the 16-bit sequence.
    if (report.empty() || report.size() > wire::kMaxFrameLength - 3) return false;
    const uint16_t sequence = nextSequence_;
    const std::optional<wire::Frame> answer = request(wire::MessageType::SetFeature, wire::MessageType::SetFeatureDone,
                                                      wire::EncodeSequenced(sequence, report), sequence);
    return answer && answer->payload.size() >= 3 && answer->payload[2] == kStatusOk;
}

std::optional<wire::Frame> VirtualHidDevice::request(wire::MessageType type, wire::MessageType answerType,
                                                     const std::vector<uint8_t>& payload, uint16_t sequence) {
    // One request at a time: a call made from a signal handler while another
    // waits is refused rather than mixed up with it.
    if (!present_ || awaitedSequence_) return std::nullopt;
    ++nextSequence_;
    // The awaited state is set before sending, so dispatchFrames() can recognise the answer
    // however early it is read.
    awaitedSequence_ = sequence;
    awaitedType_ = answerType;
    answer_.reset();
    if (send(type, payload)) {
        const QDeadlineTimer deadline(timeouts_.feature);
        // Input reports that come meanwhile are queued for the input path.
        while (present_ && !answer_ && !deadline.hasExpired()) {
            // Buffered bytes are taken before waiting, since a wait is for new data and could run
            // to the deadline with the answer already here.
            if (socket_->bytesAvailable() > 0) readAvailable();
            else if (socket_->waitForReadyRead(std::chrono::milliseconds(deadline.remainingTime()))) readAvailable();
            else if (!socket_->isConnected()) markRemoved();
        }
    }
    // A late answer will not match any awaited sequence and is dropped.
    awaitedSequence_.reset();
    std::optional<wire::Frame> answer = std::move(answer_);
    // A moved-from optional still counts as holding a value, so it is cleared explicitly.
    answer_.reset();
    return answer;
}

void VirtualHidDevice::readAvailable() {
    const QByteArray bytes = socket_->readAll();
    if (!bytes.isEmpty()) reader_.append(Bytes(bytes));
    dispatchFrames();
}

void VirtualHidDevice::dispatchFrames() {
    while (std::optional<wire::Frame> frame = reader_.next()) {
        const auto type = static_cast<wire::MessageType>(frame->type);
        if (type == wire::MessageType::Input) {
            if (!frame->payload.empty())
                pendingInput_.emplace_back(reinterpret_cast<const char*>(frame->payload.data()),
                                           static_cast<qsizetype>(frame->payload.size()));
        } else if (type == wire::MessageType::Feature || type == wire::MessageType::SetFeatureDone) {
            const std::optional<uint16_t> sequence = wire::SequenceOf(frame->payload);
            // The first test matters: two empty optionals compare equal, so a frame without a
            // sequence would otherwise match when nothing is awaited. The first match wins.
            if (awaitedSequence_ && sequence == awaitedSequence_ && type == awaitedType_ && !answer_)
                answer_ = std::move(*frame);
            // Anything else is a late or stray answer: dropped.
        }
        // HELLO again and unknown types are skipped.
    }
    // Comes before the broken check, so reports decoded ahead of the damage are queued before
    // removed().
    scheduleDelivery();
    if (reader_.broken()) markRemoved();
}

void VirtualHidDevice::scheduleDelivery() {
    // One queued call empties the whole queue, so a burst of reports needs no more than one.
    if (pendingInput_.empty() || deliveryScheduled_) return;
    deliveryScheduled_ = true;
    // Always through the event loop: receivers never run inside a socket
    // signal or inside a feature request's wait.
    QMetaObject::invokeMethod(this, &VirtualHidDevice::deliverInput, Qt::QueuedConnection);
}

void VirtualHidDevice::deliverInput() {
    // Cleared before emitting, so reports that arrive while a receiver runs can schedule a
    // delivery of their own. If this loop takes them first, that call finds the queue empty.
    deliveryScheduled_ = false;
    QPointer<VirtualHidDevice> self(this);
    while (!pendingInput_.empty()) {
        // Taken out of the queue before emitting, because a receiver that makes a feature request
        // can cause more reports to be appended.
        const QByteArray report = std::move(pendingInput_.front());
        pendingInput_.pop_front();
        Q_EMIT inputReport(report);
        // A receiver may delete the device; no member may be touched after that.
        if (!self) return;
    }
}

void VirtualHidDevice::markRemoved() {
    if (!present_) return;
    // Cleared before the last frames are dispatched: if they turn out broken, the nested
    // markRemoved() returns at once. A feature answer among them still reaches the request waiting
    // for it.
    present_ = false;
    // Reports the device sent before it went away still count.
    if (socket_->bytesAvailable() > 0) {
        reader_.append(Bytes(socket_->readAll()));
        dispatchFrames();
    }
    socket_->abort();
    if (removedSent_) return;
    removedSent_ = true;
    // After the input reports that came before the connection ended.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT removed(); }, Qt::QueuedConnection);
}

}  // namespace varkel::hid
