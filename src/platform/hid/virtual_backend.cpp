/*
 * Lists simulated keyboards that show up as .sock files in a folder and opens them. scan()
 * compares the folder with entries_ and starts a HelloProbe for each new socket; the probe
 * connects, waits for a HELLO frame, closes, and reports through onProbeDone, which makes the
 * entry Plugged or Unplugged. devices() and open() deal with Plugged entries only. Probe results
 * and removals come back through the event loop, so they are matched by probe id or file identity
 * before an entry is touched.
 */
#include "platform/hid/virtual_backend.h"

#include "platform/hid/virtual_folder.h"
#include "platform/socket/local_socket.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>

namespace varkel::hid {
namespace {

constexpr QLatin1StringView kSocketSuffix(".sock");
// A device creates its socket file an instant before it listens on it; a
// connection refused that soon after the probe started, or one the device
// could not take yet, is tried again.
constexpr qint64 kRefusedRetryWindowMs = 200;
constexpr int kRefusedRetryDelayMs = 20;

}  // namespace

// The probe deletes itself after finish() or cancel(), so its owner must not delete it and clears
// its pointer in the callback.
HelloProbe::HelloProbe(const QString& socketPath, std::chrono::milliseconds timeout, Done done, QObject* parent)
    : QObject(parent), socketPath_(socketPath), done_(std::move(done)), socket_(new platform::LocalSocket(this)),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { finish(std::nullopt, socket_->isConnected()); });
    connect(socket_, &platform::LocalSocket::readyRead, this, &HelloProbe::onReadyRead);
    connect(socket_, &platform::LocalSocket::disconnected, this, [this] {
        onReadyRead();  // a HELLO that came just before the close still counts
        finish(std::nullopt);
    });
    started_.start();
    timer_->start(timeout);
    connectNow();
}

void HelloProbe::connectNow() {
    if (!socket_->connectTo(socketPath_)) onConnectFailed();
}

void HelloProbe::onConnectFailed() {
    if (finished_) return;
    const int error = socket_->error();
    // Attempts come 20 ms apart while less than 200 ms have passed since the start, about ten at
    // most; other errors, such as a missing file, end the probe at once. timer_ keeps running
    // across the attempts.
    if ((error == ECONNREFUSED || error == EAGAIN) && started_.elapsed() < kRefusedRetryWindowMs) {
        QTimer::singleShot(kRefusedRetryDelayMs, this, [this] {
            if (!finished_) connectNow();
        });
        return;
    }
    finish(std::nullopt);
}

void HelloProbe::onReadyRead() {
    if (finished_) return;
    const QByteArray bytes = socket_->readAll();
    reader_.append({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())});
    while (std::optional<wire::Frame> frame = reader_.next()) {
        // Frames ahead of the HELLO are skipped; the first HELLO settles the probe and anything
        // after it is ignored.
        if (frame->type != static_cast<uint8_t>(wire::MessageType::Hello)) continue;
        finish(wire::DecodeHelloPayload(frame->payload));
        return;
    }
    if (reader_.broken()) finish(std::nullopt);
}

void HelloProbe::finish(std::optional<wire::Hello> hello, bool silent) {
    if (finished_) return;
    finished_ = true;
    timer_->stop();
    socket_->disconnect(this);
    // Close right after HELLO, so that the device is free for whoever
    // checks it out.
    socket_->abort();
    // Queued because connectNow() may fail inside the constructor: called directly, onProbeDone
    // would clear entry.probe before startProbe stores the pointer, which would then outlive the
    // probe.
    QMetaObject::invokeMethod(
        this,
        [this, hello = std::move(hello), silent]() mutable {
            Done done = std::move(done_);
            deleteLater();
            if (done) done(std::move(hello), silent);
        },
        Qt::QueuedConnection);
}

// Also works between finish() and its queued call: done_ is null by then, so the callback is
// skipped.
void HelloProbe::cancel() {
    finished_ = true;
    done_ = nullptr;
    timer_->stop();
    socket_->disconnect(this);
    socket_->abort();
    deleteLater();
}

VirtualBackend::VirtualBackend(VirtualHidDevice::Timeouts timeouts, const QString& folder, QObject* parent)
    : HidBackend(parent), timeouts_(timeouts) {
    if (folder.isEmpty()) {
        QString error;
        const std::optional<QString> ensured = EnsureVirtualDeviceFolder(&error);
        if (!ensured) {
            problem_ = QStringLiteral("virtual devices are off: %1").arg(error);
            // folder_ stays empty, which makes scan() return at once, so nothing is ever listed.
            return;
        }
        folder_ = *ensured;
    } else {
        folder_ = folder;
    }
    // Watching starts before the first scan, so a socket added between the two still triggers
    // another scan.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { scan(false); });
    if (!watcher_.addPath(folder_)) problem_ = QStringLiteral("cannot watch %1").arg(folder_);
    scan(false);
}

// The probe callbacks hold a pointer to this backend, so unfinished probes are cut off before
// entries_ goes.
VirtualBackend::~VirtualBackend() {
    for (auto& [path, entry] : entries_)
        if (entry.probe) entry.probe->cancel();
}

void VirtualBackend::rescan() {
    scan(true);
}

// Folder changes pass false and leave Unplugged entries alone; only rescan() passes true and
// probes them again.
void VirtualBackend::scan(bool retryUnplugged) {
    if (folder_.isEmpty()) return;
    // What is in the folder now: socket files only, by path and identity.
    std::map<QString, FileId> present;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (!name.endsWith(kSocketSuffix)) continue;
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        present[path] = FileId{st.st_dev, st.st_ino};
    }

    bool changed = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto found = present.find(it->first);
        if (found != present.end() && found->second == it->second.file) {
            ++it;
            continue;
        }
        // Removed, or replaced by another socket of the same name.
        if (it->second.probe) it->second.probe->cancel();
        changed |= it->second.state == State::Plugged;
        it = entries_.erase(it);
    }
    for (const auto& [path, file] : present) {
        // A replaced socket was erased above, so it counts as added here and gets a fresh entry
        // and probe.
        auto [it, added] = entries_.try_emplace(path);
        if (added) {
            it->second.file = file;
            startProbe(path, it->second);
        } else if (retryUnplugged && it->second.state == State::Unplugged) {
            startProbe(path, it->second);
        }
    }
    // Emitted after both loops, so a listener that calls rescan() cannot invalidate an iterator in
    // use.
    if (changed) Q_EMIT this->changed();
}

void VirtualBackend::startProbe(const QString& socketPath, Entry& entry) {
    entry.state = State::Probing;
    const uint64_t probeId = ++lastProbeId_;
    entry.probeId = probeId;
    entry.probe = new HelloProbe(
        socketPath, timeouts_.hello,
        [this, socketPath, probeId](std::optional<wire::Hello> hello, bool silent) {
            onProbeDone(socketPath, probeId, std::move(hello), silent);
        },
        this);
}

void VirtualBackend::onProbeDone(const QString& socketPath, uint64_t probeId, std::optional<wire::Hello> hello,
                                 bool silent) {
    const auto it = entries_.find(socketPath);
    // A result for an erased entry or an earlier probe is ignored: once probe 5 has taken over
    // from probe 4, id 4 no longer matches.
    if (it == entries_.end() || it->second.probeId != probeId) return;
    Entry& entry = it->second;
    entry.probe = nullptr;
    // A device that accepts the connection but sends no HELLO before the timeout is taken to be in
    // use elsewhere; heldElsewhere() lists it.
    entry.held = !hello && silent;
    if (!hello) {
        // Probing and Unplugged entries are both left out of devices(), so its list is the same
        // and no changed() is emitted.
        entry.state = State::Unplugged;
        return;
    }
    entry.info = DeviceInfoFromHello(*hello, socketPath);
    entry.state = State::Plugged;
    Q_EMIT changed();
}

std::vector<DeviceInfo> VirtualBackend::devices() const {
    std::vector<DeviceInfo> list;
    for (const auto& [path, entry] : entries_)
        if (entry.state == State::Plugged) list.push_back(entry.info);
    return list;
}

QStringList VirtualBackend::heldElsewhere() const {
    QStringList held;
    for (const auto& [path, entry] : entries_)
        if (entry.state == State::Unplugged && entry.held) held.push_back(VirtualDevicePath(path));
    return held;
}

bool VirtualBackend::busy() const {
    for (const auto& [path, entry] : entries_)
        if (entry.state == State::Probing) return true;
    return false;
}

std::unique_ptr<HidDevice> VirtualBackend::open(const QString& path) {
    const QString prefix = VirtualDevicePath({});
    if (!path.startsWith(prefix)) return nullptr;
    const QString socketPath = path.mid(prefix.size());
    const auto it = entries_.find(socketPath);
    if (it == entries_.end() || it->second.state != State::Plugged) return nullptr;
    // Kept by value so that a late removal is checked against the socket that was opened, not a
    // newer one of the same name.
    const FileId file = it->second.file;
    std::unique_ptr<VirtualHidDevice> device = VirtualHidDevice::open(socketPath, timeouts_);
    if (!device) {
        // A device that died without removing its socket file, or one that
        // no longer answers: no longer plugged. Reported from the event loop,
        // as the caller may be in the middle of walking the list.
        QMetaObject::invokeMethod(this, [this, socketPath, file] { onDeviceRemoved(socketPath, file); },
                                  Qt::QueuedConnection);
        return nullptr;
    }
    // The device closing our connection is its removal from the list.
    connect(device.get(), &HidDevice::removed, this, [this, socketPath, file] { onDeviceRemoved(socketPath, file); },
            Qt::QueuedConnection);
    return device;
}

void VirtualBackend::onDeviceRemoved(const QString& socketPath, FileId file) {
    const auto it = entries_.find(socketPath);
    if (it == entries_.end() || !(it->second.file == file) || it->second.state != State::Plugged) return;
    // The entry stays as long as its socket file does, so folder changes do not probe it again;
    // rescan() or a replaced file does.
    it->second.state = State::Unplugged;
    Q_EMIT changed();
}

}  // namespace varkel::hid
