// Host side of virtual HID devices: watches the virtual device folder, asks
// each new socket for its HELLO (closing the connection right after, so the
// device stays free) and lists the devices that answered.
#pragma once

#include "platform/hid/hid_backend.h"
#include "platform/hid/virtual_device.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>

class QTimer;

namespace varkel::platform {
class LocalSocket;
}

namespace varkel::hid {

class HelloProbe;

class VirtualBackend : public HidBackend {
    Q_OBJECT
public:
    // `folder` empty: the standard virtual device folder (created if missing).
    explicit VirtualBackend(VirtualHidDevice::Timeouts timeouts = {}, const QString& folder = {},
                            QObject* parent = nullptr);
    ~VirtualBackend() override;

    std::vector<DeviceInfo> devices() const override;
    void rescan() override;
    std::unique_ptr<HidDevice> open(const QString& path) override;
    bool busy() const override;
    QString problem() const override { return problem_; }
    QStringList heldElsewhere() const override;
    QString folder() const { return folder_; }

private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    enum class State { Probing, Plugged, Unplugged };
    struct Entry {
        FileId file;
        State state = State::Probing;
        DeviceInfo info;
        QPointer<HelloProbe> probe;
        uint64_t probeId = 0;
        bool held = false;  // Unplugged because it took the connection but said nothing
    };

    void scan(bool retryUnplugged);
    void startProbe(const QString& socketPath, Entry& entry);
    void onProbeDone(const QString& socketPath, uint64_t probeId, std::optional<wire::Hello> hello, bool silent);
    void onDeviceRemoved(const QString& socketPath, FileId file);

    VirtualHidDevice::Timeouts timeouts_;
    QString folder_;
    QString problem_;
    QFileSystemWatcher watcher_;
    std::map<QString, Entry> entries_;  // by socket path
    uint64_t lastProbeId_ = 0;
};

// Connects to one socket and waits for its HELLO, then closes the
// connection. Calls `done` once (from the event loop, never from inside a
// socket signal) and then deletes itself; cancel() ends it without a call.
// `silent`: the device took the connection but sent nothing in time, as a
// device does while another host holds it.
class HelloProbe : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<wire::Hello> hello, bool silent)>;
    HelloProbe(const QString& socketPath, std::chrono::milliseconds timeout, Done done, QObject* parent);
    void cancel();

private:
    void connectNow();
    void onReadyRead();
    void onConnectFailed();
    void finish(std::optional<wire::Hello> hello, bool silent = false);

    QString socketPath_;
    Done done_;
    platform::LocalSocket* socket_;
    QTimer* timer_;
    QElapsedTimer started_;
    wire::FrameReader reader_;
    bool finished_ = false;
};

}  // namespace varkel::hid
