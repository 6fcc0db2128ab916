// Shared pieces of the HID tests: a private virtual
// device folder per test, and raw peers that speak the socket protocol by
// hand (plain POSIX sockets, no code of the program), so that both ends of
// ours are checked against the protocol rather than against each other.
#pragma once

#include "platform/hid/virtual_folder.h"
#include "platform/hid/virtual_hid_server.h"
#include "platform/hid/virtual_wire.h"
#include "support/qt_app.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varkel::hid::testing {

using Bytes = std::vector<uint8_t>;

using varkel::testing::CoreApp;
using varkel::testing::WaitFor;

// Points XDG_RUNTIME_DIR at a fresh folder for the test's lifetime.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() : previous_(qgetenv("XDG_RUNTIME_DIR")) {
        CoreApp();
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    ~PrivateRuntimeDir() { qputenv("XDG_RUNTIME_DIR", previous_); }
    QString path() const { return dir_.path(); }
    QString deviceFolder() const { return *EnsureVirtualDeviceFolder(); }
    QString socketPath(const QString& name) const { return deviceFolder() + "/" + name + ".sock"; }

private:
    QByteArray previous_;
    QTemporaryDir dir_;
};

inline Bytes Frame(wire::MessageType type, const Bytes& payload) {
    return wire::EncodeFrame(type, payload);
}

inline Bytes HelloFrame(const wire::Hello& hello) {
    return Frame(wire::MessageType::Hello, wire::EncodeHelloPayload(hello));
}

// One end of a raw connection.
class RawConnection {
public:
    explicit RawConnection(int fd = -1) : fd_(fd) {}
    RawConnection(RawConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)), reader_(std::move(other.reader_)) {}
    ~RawConnection() { close(); }
    void close() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    bool valid() const { return fd_ >= 0; }

    bool write(const Bytes& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // One write call per byte: the peer must cope with frames in pieces.
    bool writeByteByByte(const Bytes& bytes) {
        for (uint8_t b : bytes)
            if (::send(fd_, &b, 1, MSG_NOSIGNAL) != 1) return false;
        return true;
    }

    // Reads the next frame; `pump` runs between polls (the event loop when
    // the other end lives on this thread). nullopt on time-out or close.
    std::optional<wire::Frame> readFrame(std::chrono::milliseconds limit = std::chrono::seconds(5),
                                         const std::function<void()>& pump = {}) {
        const QDeadlineTimer deadline(limit);
        while (true) {
            if (auto frame = reader_.next()) return frame;
            if (reader_.broken() || deadline.hasExpired() || closedByPeer_) return std::nullopt;
            if (pump) pump();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, pump ? 5 : int(std::max<qint64>(1, deadline.remainingTime()))) > 0) {
                uint8_t buffer[4096];
                const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n <= 0) closedByPeer_ = true;
                else reader_.append(std::span(buffer, size_t(n)));
            }
        }
    }
    // True once the peer has closed the connection (reads give EOF).
    bool waitClosed(std::chrono::milliseconds limit = std::chrono::seconds(5), const std::function<void()>& pump = {}) {
        const QDeadlineTimer deadline(limit);
        while (!closedByPeer_ && !deadline.hasExpired()) {
            if (pump) pump();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, pump ? 5 : 50) > 0) {
                uint8_t buffer[4096];
                const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n <= 0) closedByPeer_ = true;
                else reader_.append(std::span(buffer, size_t(n)));
            }
        }
        return closedByPeer_;
    }

private:
    int fd_;
    wire::FrameReader reader_;
    bool closedByPeer_ = false;
};

inline sockaddr_un Address(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), std::min<size_t>(native.size(), sizeof address.sun_path - 1));
    return address;
}

// A hand-written host: connects with a plain socket.
inline RawConnection ConnectRaw(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return RawConnection();
    }
    return RawConnection(fd);
}

// A hand-written device: a listening socket whose connections are served by
// a script on a thread of its own (the host's feature calls block the test
// thread while they wait for an answer).
class RawDevice {
public:
    using Script = std::function<void(RawDevice&)>;

    explicit RawDevice(const QString& socketPath) : path_(socketPath) {
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(path_);
        bound_ = ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listenFd_, 8) == 0;
    }
    ~RawDevice() {
        stop();
        if (listenFd_ >= 0) ::close(listenFd_);
        QFile::remove(path_);
    }
    bool bound() const { return bound_; }

    void run(Script script) {
        thread_ = std::thread([this, script = std::move(script)] {
            script(*this);
            finished_ = true;
        });
    }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool finished() const { return finished_; }
    bool stopping() const { return stopping_; }

    // The next host connection, or an invalid one after `limit`.
    RawConnection accept(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, int(limit.count())) <= 0) return RawConnection();
        return RawConnection(::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC));
    }
    // Stops listening but leaves the socket file, as a crashed device does.
    void closeListener() {
        ::close(listenFd_);
        listenFd_ = -1;
    }

private:
    QString path_;
    int listenFd_ = -1;
    bool bound_ = false;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
};

// Our device side on a thread of its own, as it would be in another process:
// the host's feature calls block the thread they are made on. Everything
// that touches the server or its handler goes through run().
class ServerThread {
public:
    template <typename F>
    auto run(F f) {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(&context_, f, Qt::BlockingQueuedConnection);
        } else {
            R result{};
            QMetaObject::invokeMethod(&context_, [&] { result = f(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }
    ServerThread(VirtualDeviceIdentity identity, VirtualHidHandler* handler) {
        thread_.start();
        context_.moveToThread(&thread_);
        run([&] { server_ = new VirtualHidServer(std::move(identity), handler); });
    }
    ~ServerThread() {
        run([&] { delete server_; });
        thread_.quit();
        thread_.wait();
    }
    bool plug(const QString& name) { return run([&] { return server_->plug(name); }); }
    void unplug() { run([&] { server_->unplug(); }); }
    void dropHost() { run([&] { server_->dropHost(); }); }
    bool hasHost() { return run([&] { return server_->hasHost(); }); }
    bool sendInput(const Bytes& report) { return run([&] { return server_->sendInput(report); }); }
    QString socketPath() { return run([&] { return server_->socketPath(); }); }

private:
    QThread thread_;
    QObject context_;
    VirtualHidServer* server_ = nullptr;
};

}  // namespace varkel::hid::testing
