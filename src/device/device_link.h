// The three primitives every exchange with the keyboard goes through (an
// acknowledged command in output report 9, a feature report read, a feature
// report write), the chunked memory reads and writes built on them, and the
// filter and dispatch of the keyboard's input reports.
//
// Everything runs on the interface thread. A command waits for its answer in
// a nested event loop, so other events (timers, input reports, the window)
// are handled while it waits. Commands never overlap: every keyboard
// sequence is a job, and a job asked for while another one runs (from an
// event handled inside its wait) is queued and runs after it, in order.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "device/protocol.h"
#include "platform/hid/hid_device.h"
#include "profiles/profile_set.h"

class QEventLoop;

namespace varkel::device {

class ReportTrace;

// How a command ended.
enum class CommandResult {
    Acked,        // the keyboard answered and took it
    Refused,      // the keyboard answered with a non-zero status
    TimedOut,     // no answer within the time-out
    Removed,      // no keyboard, or it went away (also: the report could not be written)
    Terminating,  // the program is ending
    Busy,         // another command was still waiting for its answer
};
constexpr bool Succeeded(CommandResult result) { return result == CommandResult::Acked; }
// "acked", "refused", ... for traces and messages.
const char* CommandResultName(CommandResult result);

// Where a queued job goes.
enum class JobOrder { Last, Next };

// What asking for a job came to: it ran and every command was acknowledged;
// it waits behind a running job (it runs later, and its outcome is not told
// here); or it ran and failed.
enum class JobOutcome { Done, Queued, Failed };
struct JobResult {
    JobOutcome outcome = JobOutcome::Queued;
    // The result of the command that failed the job; Acked unless Failed.
    CommandResult failure = CommandResult::Acked;

    static JobResult Of(CommandResult result) {
        return Succeeded(result) ? JobResult{JobOutcome::Done} : JobResult{JobOutcome::Failed, result};
    }
    bool done() const { return outcome == JobOutcome::Done; }
    friend bool operator==(const JobResult&, const JobResult&) = default;
};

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

    // Sends one command and waits for the input report with the same code;
    // an answer without data carries a status byte, and a non-zero status is
    // a refusal. At most 59 data bytes are sent. Asked for while another
    // command waits, it sends nothing and returns Busy: a caller that gets
    // there runs outside a job, which is a fault of the caller.
    CommandResult SendCommand(uint8_t command, uint16_t param = 0, int length = 0,
                              std::span<const uint8_t> data = {});
    // Reads feature report `id` of `n` data bytes into `destination` (may be
    // null: only the success counts). False when the answer carries another id.
    // A live read (the key colours, ten times a second while the keyboard page
    // is in front) reaches the trace only when it asks for live reads.
    bool GetFeatureReport(uint8_t id, uint8_t* destination, int n, bool liveRead = false);
    bool SetFeatureReport(uint8_t id, const uint8_t* source, int n);
    // `length` bytes from `address` in 59-byte commands 0x03; the answers
    // land in the device image. The result of the first command that failed.
    CommandResult ReadDeviceMemory(uint16_t address, int length);
    // `length` bytes of `source` to `address` in 59-byte commands; stops at
    // the first command not acknowledged and returns its result.
    CommandResult WriteDeviceMemory(uint16_t address, int length, const uint8_t* source, uint8_t command);

    // A command waits for its answer (the acknowledgement timer runs).
    bool commandInFlight() const { return TimerDevAck.isActive(); }
    // A request is on the wire further down the stack, or a job pauses: the
    // caller runs inside that wait, from an event handler.
    bool busy() const { return waitDepth_ > 0; }
    // A job runs (possibly waiting further down the stack).
    bool jobRunning() const { return jobDepth_ > 0; }
    // No job runs and none is queued.
    bool idle() const { return jobDepth_ == 0 && jobs_.empty(); }

    // Runs a keyboard sequence. With the link idle it runs at once; called
    // from the running job's own code (a sequence that is part of it) it
    // runs at once as part of it; otherwise it is queued and runs from the
    // event loop after the running job and those queued before it (or, with
    // JobOrder::Next, before those). Queued jobs are dropped when the
    // program terminates.
    void runJob(std::function<void()> job, JobOrder order = JobOrder::Last);
    // runJob for a sequence that ends in a command result: tells whether it
    // ran (Done or Failed) or waits its turn (Queued).
    JobResult runJobWithResult(std::function<CommandResult()> job, JobOrder order = JobOrder::Last);
    // Inside a job: lets `ms` pass while events are handled, without a
    // thread sleeping. False when the keyboard went or the program ends
    // meanwhile.
    bool pause(int ms);

    // Enabled while a command waits for its answer; its tick ends the wait.
    QTimer TimerDevAck;

    // Takes an input report as the device hands it over (report[0] = id).
    void handleInputReport(const QByteArray& report);

Q_SIGNALS:
    // Report 0x11: a key whose action the computer performs. Delivered from
    // the event queue, never inside the report handling.
    void keyActionRequested(int code);
    // Report 0x01 put the keyboard's state into the device image; `before`
    // is the image as it was. Delivered inside the report handling.
    void stateReported(const varkel::DeviceImage& before);
    // After report 0x01, when the current profile is the one being edited:
    // the lighting, rollover and game-mode controls need a refresh.
    void lightingReported();
    // Report 0x72: the keyboard's stored data changed.
    void deviceDataChanged();
    // The attached device reported its removal.
    void deviceRemoved();

private:
    void storeMemoryChunk(const uint8_t* payload);
    void wake();
    void endWait();
    void scheduleJobs();
    void runQueuedJobs();
    void runNow(const std::function<void()>& job);
    void onDeviceRemoved();
    CommandResult finish(uint8_t command, CommandResult result);

    ProfileSet& profiles_;
    QPointer<hid::HidDevice> device_;
    ReportTrace* trace_ = nullptr;
    bool ready_ = false;
    bool terminating_ = false;
    bool ackPending_ = false;
    bool refused_ = false;
    uint8_t lastCommand_ = 0;
    std::array<uint8_t, kPayloadLength> input_{};
    int waitDepth_ = 0;
    // waitDepth_ when the running job started: code at that depth is the
    // job's own, code deeper down runs from an event inside one of its waits.
    int jobFrame_ = 0;
    int jobDepth_ = 0;
    std::vector<QEventLoop*> waits_;
    std::deque<std::function<void()>> jobs_;
    bool jobRunQueued_ = false;
};

}  // namespace varkel::device
