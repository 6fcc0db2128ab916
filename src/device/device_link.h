// The three primitives every exchange with the keyboard goes through (an
// acknowledged command in output report 9, a feature report read, a feature
// report write), the chunked memory reads and writes built on them, and the
// filter and dispatch of the keyboard's input reports.
//
// Everything runs on the interface thread. A command waits for its answer in
// a nested event loop, so other events (timers, input reports, the window)
// are handled while it waits. Commands never overlap: a sequence asked for
// from inside a wait runs once the link is idle again.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "device/protocol.h"
#include "platform/hid/hid_device.h"
#include "profiles/profile_set.h"

class QEventLoop;

namespace varkel::device {

class ReportTrace;

struct LinkOptions {
    int ackTimeoutMs = 5000;  // how long a command waits for its answer
};

class DeviceLink : public QObject {
    Q_OBJECT
public:
    explicit DeviceLink(ProfileSet& profiles, const LinkOptions& options = {}, QObject* parent = nullptr);
    ~DeviceLink() override;

    // The keyboard in use (not owned); nullptr detaches. Any wait in progress
    // ends when the device goes.
    void attach(hid::HidDevice* device);
    hid::HidDevice* device() const { return device_; }
    // A keyboard is attached and still plugged in.
    bool isPresent() const;

    // Input reports are taken only once the program is ready and until it
    // terminates; a terminating program also ends every wait at once.
    void setReady(bool ready) { ready_ = ready; }
    bool ready() const { return ready_; }
    void setTerminating();
    bool terminating() const { return terminating_; }

    // Not owned; nullptr for none.
    void setTrace(ReportTrace* trace) { trace_ = trace; }
    ReportTrace* trace() const { return trace_; }

    // Sends one command and waits for the input report with the same code.
    // True when it came in time. At most 59 data bytes are sent.
    bool SendCommand(uint8_t command, uint16_t param = 0, int length = 0, std::span<const uint8_t> data = {});
    // Reads feature report `id` of `n` data bytes into `destination` (may be
    // null: only the success counts). False when the answer carries another id.
    bool GetFeatureReport(uint8_t id, uint8_t* destination, int n);
    bool SetFeatureReport(uint8_t id, const uint8_t* source, int n);
    // `length` bytes from `address` in 59-byte commands 0x03; the answers
    // land in the device image.
    bool ReadDeviceMemory(uint16_t address, int length);
    // `length` bytes of `source` to `address` in 59-byte commands; stops at
    // the first command not acknowledged.
    bool WriteDeviceMemory(uint16_t address, int length, const uint8_t* source, uint8_t command);

    // A command waits for its answer (the acknowledgement timer runs).
    bool commandInFlight() const { return TimerDevAck.isActive(); }
    // A request is on the wire further down the stack: the caller runs inside
    // the wait of a command (or of a feature report), from an event handler.
    bool busy() const { return waitDepth_ > 0; }
    // Runs `job` now when the link is idle; called from inside a wait, runs
    // it from the event loop once every wait and the sequence around it have
    // ended, in the order the jobs were given.
    void whenIdle(std::function<void()> job);

    // The last accepted input report's 63 bytes after the id.
    const std::array<uint8_t, kPayloadLength>& lastInput() const { return input_; }
    uint8_t lastCommand() const { return lastCommand_; }

    // Enabled while a command waits for its answer; its tick ends the wait.
    QTimer TimerDevAck;

    // Takes an input report as the device hands it over (report[0] = id).
    void handleInputReport(const QByteArray& report);

Q_SIGNALS:
    // Report 0x11: a key whose action the computer performs. Delivered from
    // the event queue, never inside the report handling.
    void keyActionRequested(int code);
    // Report 0x01 changed the settings of the current profile, which is the
    // one being edited: the lighting, rollover and game-mode controls need a
    // refresh.
    void lightingReported();
    // Report 0x72: the keyboard's stored data changed.
    void deviceDataChanged();
    // The attached device reported its removal.
    void deviceRemoved();

private:
    void storeMemoryChunk(const uint8_t* payload);
    void wake();
    void endWait();
    void runIdleJobs();
    void onDeviceRemoved();

    ProfileSet& profiles_;
    QPointer<hid::HidDevice> device_;
    ReportTrace* trace_ = nullptr;
    bool ready_ = false;
    bool terminating_ = false;
    bool ackPending_ = false;
    uint8_t lastCommand_ = 0;
    std::array<uint8_t, kPayloadLength> input_{};
    int waitDepth_ = 0;
    std::vector<QEventLoop*> waits_;
    std::vector<std::function<void()>> idleJobs_;
    bool idleRunQueued_ = false;
};

}  // namespace varkel::device
