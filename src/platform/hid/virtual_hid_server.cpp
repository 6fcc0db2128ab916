#include "platform/hid/virtual_hid_server.h"

#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>
#include <sys/stat.h>

namespace varkel::hid {
namespace {

constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusFailed = 1;
// Enough to tell a live listener from a stale file: connecting to a Unix
// socket either succeeds or is refused at once.
constexpr int kStaleCheckMs = 500;

bool SomeoneListensOn(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool live = probe.waitForConnected(kStaleCheckMs);
    probe.abort();
    return live;
}

}  // namespace

VirtualHidServer::VirtualHidServer(VirtualDeviceIdentity identity, VirtualHidHandler* handler, QObject* parent)
    : QObject(parent), identity_(std::move(identity)), handler_(handler) {
    for (const auto& [id, length] : ParseReportDescriptor(identity_.descriptor).featureLengths) featureIds_.push_back(id);
}

VirtualHidServer::~VirtualHidServer() {
    unplug();
}

bool VirtualHidServer::plug(const QString& name, const QString& folder) {
    if (isPlugged()) return true;
    QString dir = folder;
    if (dir.isEmpty()) {
        const auto ensured = EnsureVirtualDeviceFolder(&error_);
        if (!ensured) return false;
        dir = *ensured;
    }
    const QString path = QDir(dir).filePath(name + QStringLiteral(".sock"));
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        // Only a socket file nobody listens on is ours to replace.
        if (!S_ISSOCK(st.st_mode) || SomeoneListensOn(path)) {
            error_ = QStringLiteral("%1 is in use").arg(path);
            return false;
        }
        QFile::remove(path);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Hosts wait in the queue until the current one is done.
    server->setMaxPendingConnections(16);
    if (!server->listen(path)) {
        error_ = QStringLiteral("cannot listen on %1: %2").arg(path, server->errorString());
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        if (!host_) takeNextConnection();
    });
    server_ = server;
    socketPath_ = path;
    error_.clear();
    return true;
}

void VirtualHidServer::unplug() {
    // The socket file goes before the host's connection ends, so a host that
    // sees the end and looks again finds the device gone, not still there.
    if (server_) {
        server_->close();  // also removes the socket file
        if (QFileInfo(socketPath_).exists()) QFile::remove(socketPath_);
        // Hosts still waiting in the queue see their connection end.
        while (QLocalSocket* waiting = server_->nextPendingConnection()) waiting->abort();
    }
    dropHost();
    delete server_;
    server_ = nullptr;
}

bool VirtualHidServer::isPlugged() const {
    return server_ != nullptr;
}

bool VirtualHidServer::hasHost() const {
    return host_ != nullptr;
}

void VirtualHidServer::takeNextConnection() {
    while (server_ && !host_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (socket->state() != QLocalSocket::ConnectedState) {
            socket->deleteLater();  // the host gave up while it waited
            continue;
        }
        host_ = socket;
        reader_ = {};
        connect(socket, &QLocalSocket::readyRead, this, &VirtualHidServer::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &VirtualHidServer::onHostGone);
        wire::Hello hello{identity_.vendorId, identity_.productId, identity_.release, identity_.descriptor,
                          identity_.productName};
        send(wire::MessageType::Hello, wire::EncodeHelloPayload(hello));
        handler_->onHostConnected();
        Q_EMIT hostConnected();
        // Requests that came with the connection are handled like later ones.
        if (host_ == socket && socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &VirtualHidServer::onReadyRead, Qt::QueuedConnection);
    }
}

void VirtualHidServer::dropHost() {
    if (!host_) return;
    QLocalSocket* socket = host_;
    host_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    // We may be inside one of the socket's own signals.
    socket->deleteLater();
    handler_->onHostDisconnected();
    Q_EMIT hostDisconnected();
    QMetaObject::invokeMethod(this, &VirtualHidServer::takeNextConnection, Qt::QueuedConnection);
}

void VirtualHidServer::onHostGone() {
    dropHost();
}

void VirtualHidServer::onReadyRead() {
    QPointer<QLocalSocket> socket = host_;
    if (!socket) return;
    const QByteArray bytes = socket->readAll();
    reader_.append({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())});
    while (host_ == socket) {
        std::optional<wire::Frame> frame = reader_.next();
        if (!frame) break;
        handleFrame(*frame);
    }
    if (host_ == socket && reader_.broken()) dropHost();
}

void VirtualHidServer::handleFrame(const wire::Frame& frame) {
    switch (static_cast<wire::MessageType>(frame.type)) {
    case wire::MessageType::Output:
        if (!frame.payload.empty()) handler_->onOutput(frame.payload);
        break;
    case wire::MessageType::GetFeature: handleGetFeature(frame.payload); break;
    case wire::MessageType::SetFeature: handleSetFeature(frame.payload); break;
    default: break;  // unknown or not for a device: skipped
    }
}

void VirtualHidServer::handleGetFeature(std::span<const uint8_t> payload) {
    const std::optional<uint16_t> sequence = wire::SequenceOf(payload);
    if (!sequence) return;  // nothing to answer to
    const uint8_t failed[] = {kStatusFailed};
    const std::optional<wire::GetFeatureRequest> request = wire::DecodeGetFeature(payload);
    const bool known = request && (!checkFeatureIds_ || std::ranges::count(featureIds_, request->reportId) > 0);
    if (!known || request->length == 0) {
        send(wire::MessageType::Feature, wire::EncodeSequenced(*sequence, failed));
        return;
    }
    std::optional<std::vector<uint8_t>> report = handler_->onGetFeature(request->reportId, request->length);
    if (!report || report->empty() || (*report)[0] != request->reportId) {
        send(wire::MessageType::Feature, wire::EncodeSequenced(*sequence, failed));
        return;
    }
    // Status byte, then at most `length` bytes of the report; the frame
    // holds 65536 bytes with type, sequence and status.
    const size_t keep = std::min<size_t>({report->size(), request->length, wire::kMaxFrameLength - 4});
    std::vector<uint8_t> rest{kStatusOk};
    rest.insert(rest.end(), report->begin(), report->begin() + static_cast<std::ptrdiff_t>(keep));
    send(wire::MessageType::Feature, wire::EncodeSequenced(*sequence, rest));
}

void VirtualHidServer::handleSetFeature(std::span<const uint8_t> payload) {
    const std::optional<uint16_t> sequence = wire::SequenceOf(payload);
    if (!sequence) return;
    const std::span<const uint8_t> report = payload.subspan(2);
    bool ok = !report.empty() && (!checkFeatureIds_ || std::ranges::count(featureIds_, report[0]) > 0);
    if (ok) ok = handler_->onSetFeature(report);
    const uint8_t status[] = {ok ? kStatusOk : kStatusFailed};
    send(wire::MessageType::SetFeatureDone, wire::EncodeSequenced(*sequence, status));
}

bool VirtualHidServer::sendInput(std::span<const uint8_t> report) {
    if (report.empty() || report.size() > wire::kMaxFrameLength - 1) return false;
    return send(wire::MessageType::Input, report);
}

bool VirtualHidServer::send(wire::MessageType type, std::span<const uint8_t> payload) {
    if (!host_) return false;
    const std::vector<uint8_t> frame = wire::EncodeFrame(type, payload);
    const qint64 written = host_->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    host_->flush();
    return written == static_cast<qint64>(frame.size());
}

}  // namespace varkel::hid
