// The device side of a virtual HID device: what the simulated keyboard and
// test devices use to appear in the program's device list.
//
// Usage:
//   class Firmware : public VirtualHidHandler { ... };
//   Firmware fw;
//   VirtualHidServer server({0x1234, 0x5678, 0x0110,
//                            BuildKeyboardDescriptor({6, 21, 6, 18}), "Keyboard"},
//                           &fw);
//   if (!server.plug("keyboard")) qWarning() << server.errorString();
//   server.sendInput(report);   // report[0] = report id
//   server.unplug();            // socket file removed, connection closed
//
// The socket is <virtual device folder>/<name>.sock. One host connection is
// served at a time; HELLO is sent as soon as a connection is taken. The
// handler is called on the server's thread for every request. The socket
// file is removed by unplug() and by the destructor; to have that happen on
// SIGINT/SIGTERM too, let the signal end the event loop (QuitOnTermination-
// Signals in termination_signals.h) and destroy the server normally.
//
// A host's feature calls block the thread they are made on until the answer
// comes, so a server in the same process as its host must run on another
// thread (a QThread with its own event loop); in its own process (varkel-sim)
// it simply runs on the main thread.
#pragma once

#include "platform/hid/virtual_wire.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace varkel::hid {

class VirtualHidHandler {
public:
    virtual ~VirtualHidHandler() = default;
    // An output report from the host (report[0] = report id). Not answered.
    virtual void onOutput(std::span<const uint8_t> report) = 0;
    // Feature report `id` wanted, `length` bytes with the id byte. Return the
    // report starting with the id byte (cut to `length` by the server), or
    // nullopt to answer with a failure status.
    virtual std::optional<std::vector<uint8_t>> onGetFeature(uint8_t id, int length) = 0;
    // A feature report from the host (report[0] = report id). False = failure.
    virtual bool onSetFeature(std::span<const uint8_t> report) = 0;
    // A host connected (HELLO already sent) or its connection ended.
    virtual void onHostConnected() {}
    virtual void onHostDisconnected() {}
};

struct VirtualDeviceIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t release = 0;
    std::vector<uint8_t> descriptor;
    std::string productName;  // UTF-8
};

class VirtualHidServer : public QObject {
    Q_OBJECT
public:
    // `handler` must outlive the server.
    VirtualHidServer(VirtualDeviceIdentity identity, VirtualHidHandler* handler, QObject* parent = nullptr);
    ~VirtualHidServer() override;

    // Creates the socket file <folder>/<name>.sock (folder: the virtual device
    // folder when empty) and starts accepting. A stale socket file nobody
    // listens on is replaced; a live one is not. False with errorString().
    bool plug(const QString& name, const QString& folder = {});
    // Closes the host connection and removes the socket file.
    void unplug();
    bool isPlugged() const;
    bool hasHost() const;
    QString socketPath() const { return socketPath_; }
    QString errorString() const { return error_; }

    // Sends an input report (report[0] = report id) to the connected host.
    // False when no host is connected or the report is too long for a frame.
    bool sendInput(std::span<const uint8_t> report);
    // Closes the current host connection only (the device stays plugged and
    // serves the next host).
    void dropHost();

    // Feature reports the descriptor does not declare are refused without
    // asking the handler (on by default).
    void setCheckFeatureIds(bool check) { checkFeatureIds_ = check; }

Q_SIGNALS:
    void hostConnected();
    void hostDisconnected();

private:
    void takeNextConnection();
    void onReadyRead();
    void onHostGone();
    void handleFrame(const wire::Frame& frame);
    void handleGetFeature(std::span<const uint8_t> payload);
    void handleSetFeature(std::span<const uint8_t> payload);
    bool send(wire::MessageType type, std::span<const uint8_t> payload);

    VirtualDeviceIdentity identity_;
    VirtualHidHandler* handler_;
    std::vector<uint8_t> featureIds_;
    bool checkFeatureIds_ = true;
    QLocalServer* server_ = nullptr;
    QLocalSocket* host_ = nullptr;
    wire::FrameReader reader_;
    QString socketPath_;
    QString error_;
};

}  // namespace varkel::hid
