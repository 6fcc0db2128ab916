#include "device/device_link.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cstring>
#include <memory>

#include "device/report_trace.h"

namespace varkel::device {

namespace {
uint8_t* SettingsBytes(DeviceImage& image) { return reinterpret_cast<uint8_t*>(&image.settings); }
uint8_t* ColourBytes(DeviceImage& image) { return reinterpret_cast<uint8_t*>(&image.colours); }
uint8_t* SlotBytes(DeviceImage& image) { return reinterpret_cast<uint8_t*>(&image.slots); }
constexpr int kStateBytes = 32;  // the part of the settings area report 0x01 carries
}  // namespace

DeviceLink::DeviceLink(ProfileSet& profiles, const LinkOptions& options, QObject* parent)
    : QObject(parent), profiles_(profiles) {
    TimerDevAck.setObjectName(QStringLiteral("TimerDevAck"));
    TimerDevAck.setInterval(options.ackTimeoutMs);
    TimerDevAck.setSingleShot(true);  // its tick only disables it
    TimerDevAck.setTimerType(Qt::PreciseTimer);  // the limit is a promise, not a hint
    connect(&TimerDevAck, &QTimer::timeout, this, &DeviceLink::wake);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DeviceLink::setTerminating);
}

DeviceLink::~DeviceLink() = default;

void DeviceLink::attach(hid::HidDevice* device) {
    // The old device is cut off first, so its signals no longer arrive. The wake at the end makes
    // running waits test presence again with the new pointer, which can be null.
    if (device_) disconnect(device_, nullptr, this, nullptr);
    device_ = device;
    if (device_) {
        connect(device_, &hid::HidDevice::inputReport, this, &DeviceLink::handleInputReport);
        connect(device_, &hid::HidDevice::removed, this, &DeviceLink::onDeviceRemoved);
    }
    wake();
}

bool DeviceLink::isPresent() const { return device_ && device_->isPresent(); }

void DeviceLink::setTerminating() {
    // Set before the wake, since a woken wait that finds nothing changed goes back to sleep.
    terminating_ = true;
    jobs_.clear();
    wake();
}

void DeviceLink::onDeviceRemoved() {
    wake();
    Q_EMIT deviceRemoved();
}

// Only stops the loops. Each wait then tests its own conditions and sleeps again if none has
// changed, so the state must be changed before this is called.
void DeviceLink::wake() {
    for (QEventLoop* loop : waits_) loop->quit();
}

CommandResult DeviceLink::finish(uint8_t command, CommandResult result) {
    if (trace_) trace_->commandResult(command, CommandResultName(result));
    return result;
}

// Returns only on an answer, a failed write, a timeout, removal or shutdown. Other slots can run
// meanwhile, so what a caller read from shared state beforehand may have changed.
CommandResult DeviceLink::SendCommand(uint8_t command, uint16_t param, int length, std::span<const uint8_t> data) {
    if (terminating_) return finish(command, CommandResult::Terminating);
    if (commandInFlight()) {
        // The command in flight would take this one's answer as its own.
        Q_ASSERT_X(false, "DeviceLink::SendCommand", "a command was sent while another one waits; run it as a job");
        return finish(command, CommandResult::Busy);
    }
    if (!isPresent()) {
        TimerDevAck.stop();
        return finish(command, CommandResult::Removed);
    }
    const auto report = BuildCommandReport(command, param, length, data);
    lastCommand_ = command;
    TimerDevAck.stop();
    TimerDevAck.start();
    // Set before the write, because handleInputReport settles a command only while this flag is
    // set and the code equals lastCommand_. An answer given inside the write would otherwise be
    // missed and the command would time out.
    ackPending_ = true;
    refused_ = false;

    ++waitDepth_;
    // The device may answer from inside the write (an in-process keyboard),
    // so the wait below first looks at the state and only then sleeps.
    const bool written = device_->writeOutput(report);
    if (trace_) trace_->outputReport(report, written);
    if (!written) {
        TimerDevAck.stop();
        ackPending_ = false;
        endWait();
        return finish(command, CommandResult::Removed);
    }
    QEventLoop loop;
    waits_.push_back(&loop);
    while (!terminating_ && isPresent() && ackPending_ && TimerDevAck.isActive()) {
        // Once the thread is quitting, exec returns -1 without handling events. Without the flag
        // this loop would spin, as the timer could never fire.
        if (loop.exec() == -1) terminating_ = true;  // the application is quitting
    }
    waits_.pop_back();
    TimerDevAck.stop();
    // An answer counts first: if it came and the device then went away, the result is still Acked
    // or Refused. A timeout is what remains when no other test holds.
    CommandResult result = CommandResult::TimedOut;
    if (!ackPending_)
        result = refused_ ? CommandResult::Refused : CommandResult::Acked;
    else if (terminating_)
        result = CommandResult::Terminating;
    else if (!isPresent())
        result = CommandResult::Removed;
    // Cleared after a timeout too, so an answer that arrives late, before another command is sent,
    // settles nothing.
    ackPending_ = false;
    endWait();
    return finish(command, result);
}

// True only if the full time has passed with the device present and no shutdown. The expired flag
// tells the timer's own quit from a wake for another reason, after which the loop sleeps for the
// rest of the time.
bool DeviceLink::pause(int ms) {
    if (terminating_ || !isPresent()) return false;
    ++waitDepth_;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool expired = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        expired = true;
        loop.quit();
    });
    timer.start(ms);
    waits_.push_back(&loop);
    while (!expired && !terminating_ && isPresent()) {
        if (loop.exec() == -1) terminating_ = true;
    }
    waits_.pop_back();
    endWait();
    return expired && !terminating_ && isPresent();
}

// n counts the data without the id, so n + 1 bytes are requested and the first must equal the id.
// With n = 8 and an answer of 6 bytes, 5 are copied and 3 are zeroed. With a null destination the
// call only tells whether the report could be read.
bool DeviceLink::GetFeatureReport(uint8_t id, uint8_t* destination, int n, bool liveRead) {
    if (n <= 0 || !isPresent()) return false;
    ++waitDepth_;
    const std::optional<QByteArray> answer = device_->getFeature(id, n + 1);
    endWait();
    if (trace_) trace_->featureGet(id, n + 1, answer, liveRead);
    if (!answer || answer->isEmpty() || static_cast<uint8_t>(answer->at(0)) != id) return false;
    if (destination) {
        // A short answer leaves the rest as a zeroed buffer would.
        const int got = std::min<int>(static_cast<int>(answer->size()) - 1, n);
        std::memcpy(destination, answer->constData() + 1, static_cast<std::size_t>(got));
        std::memset(destination + got, 0, static_cast<std::size_t>(n - got));
    }
    return true;
}

bool DeviceLink::SetFeatureReport(uint8_t id, const uint8_t* source, int n) {
    if (n <= 0 || !source || !isPresent()) return false;
    std::vector<uint8_t> report(static_cast<std::size_t>(n) + 1);
    report[0] = id;
    std::memcpy(report.data() + 1, source, static_cast<std::size_t>(n));
    ++waitDepth_;
    const bool ok = device_->setFeature(report);
    endWait();
    if (trace_) trace_->featureSet(report, ok);
    return ok;
}

// The bytes are not returned: handleInputReport puts each chunk into the image before its command
// counts as answered. A length of 2 * kMaxChunk + 1 takes three commands; a length of zero takes
// none and is Acked. After a failure the chunks already read stay in the image.
CommandResult DeviceLink::ReadDeviceMemory(uint16_t address, int length) {
    while (length > 0) {
        const int chunk = std::min(length, kMaxChunk);
        if (const CommandResult r = SendCommand(kReadMemory, address, chunk); !Succeeded(r)) return r;
        address = static_cast<uint16_t>(address + chunk);
        length -= chunk;
    }
    return CommandResult::Acked;
}

// Stops at the first chunk that fails and does not undo the earlier ones, so a failure can leave
// the area partly written.
CommandResult DeviceLink::WriteDeviceMemory(uint16_t address, int length, const uint8_t* source, uint8_t command) {
    while (length > 0) {
        const int chunk = std::min(length, kMaxChunk);
        const CommandResult r = SendCommand(command, address, chunk, {source, static_cast<std::size_t>(chunk)});
        if (!Succeeded(r)) return r;
        address = static_cast<uint16_t>(address + chunk);
        source += chunk;
        length -= chunk;
    }
    return CommandResult::Acked;
}

void DeviceLink::handleInputReport(const QByteArray& report) {
    const bool accepted = ready_ && !terminating_ && sender() == device_ && isPresent() && report.size() == kReportLength &&
                          static_cast<uint8_t>(report.at(0)) == kCommandReportId;
    if (trace_) trace_->inputReport(report, accepted);
    if (!accepted) return;

    std::memcpy(input_.data(), report.constData() + 1, kPayloadLength);
    const uint8_t code = input_[0];
    switch (code) {
        case kGetState: {
            // The image holds what the keyboard holds; what of it reaches
            // the profile is the sync's decision.
            const DeviceImage before = profiles_.image();
            std::memcpy(SettingsBytes(profiles_.imageForReads()), &input_[1], kStateBytes);
            Q_EMIT stateReported(before);
            if (profiles_.editedProfile() == profiles_.currentProfile()) Q_EMIT lightingReported();
            break;
        }
        case kReadMemory:
            storeMemoryChunk(input_.data());
            break;
        case kKeyAction: {
            const int action = input_[1];
            QMetaObject::invokeMethod(this, [this, action] { Q_EMIT keyActionRequested(action); }, Qt::QueuedConnection);
            break;
        }
        case kDataChanged:
            Q_EMIT deviceDataChanged();
            break;
        default:
            break;
    }
    if (code == lastCommand_ && ackPending_) {
        // Answers that carry data (the state, memory chunks) have no status;
        // every other answer has it in the byte after the code.
        if (code != kGetState && code != kReadMemory && input_[1] != 0) refused_ = true;
        ackPending_ = false;
        wake();
    }
}

void DeviceLink::storeMemoryChunk(const uint8_t* payload) {
    const int address = payload[1] | (payload[2] << 8);
    const int count = std::min<int>(payload[3], kMaxChunk);
    const uint8_t* bytes = payload + 4;
    DeviceImage& image = profiles_.imageForReads();
    if (address + count <= static_cast<int>(kSettingsAreaSize))
        std::memcpy(SettingsBytes(image) + address, bytes, static_cast<std::size_t>(count));
    else if (address >= kColourAddress && address + count <= kColourAddress + static_cast<int>(kColourAreaSize))
        std::memcpy(ColourBytes(image) + (address - kColourAddress), bytes, static_cast<std::size_t>(count));
    else if (address >= kSlotAddress && address + count <= kSlotAddress + static_cast<int>(kSlotAreaSize))
        std::memcpy(SlotBytes(image) + (address - kSlotAddress), bytes, static_cast<std::size_t>(count));
    // Anything else reaches past its area and is dropped whole.
}

void DeviceLink::runJob(std::function<void()> job, JobOrder order) {
    if (!job || terminating_) return;
    // jobFrame_ is the wait depth at which the running job began; an equal depth means the call
    // comes from the job's own code. If the job began at depth 0 and now waits in SendCommand, the
    // depth is 1, so a call from a slot is queued and cannot cut into the sequence.
    if (jobDepth_ > 0 && waitDepth_ == jobFrame_) {
        job();  // the running job's own code: part of that sequence
        return;
    }
    if (jobDepth_ == 0 && waitDepth_ == 0 && jobs_.empty()) {
        runNow(job);
        return;
    }
    if (order == JobOrder::Next)
        jobs_.push_front(std::move(job));
    else
        jobs_.push_back(std::move(job));
    scheduleJobs();
}

// The outcome is known here only if the job ran at once. A queued job writes later to the shared
// object, which it keeps alive, and the caller's copy stays Queued.
JobResult DeviceLink::runJobWithResult(std::function<CommandResult()> job, JobOrder order) {
    if (terminating_) return JobResult::Of(CommandResult::Terminating);
    auto result = std::make_shared<JobResult>();  // Queued until it runs
    runJob([job = std::move(job), result] { *result = JobResult::Of(job()); }, order);
    return *result;
}

void DeviceLink::runNow(const std::function<void()>& job) {
    // The old value need not be saved: both callers start a job only when jobDepth_ is zero, so
    // jobs run from here do not nest.
    jobFrame_ = waitDepth_;
    ++jobDepth_;
    job();
    --jobDepth_;
    if (!jobs_.empty()) scheduleJobs();
}

void DeviceLink::scheduleJobs() {
    if (jobRunQueued_ || jobs_.empty()) return;
    jobRunQueued_ = true;
    // From the event queue, so a job never runs inside the frame of the
    // command or job that just ended.
    QMetaObject::invokeMethod(this, &DeviceLink::runQueuedJobs, Qt::QueuedConnection);
}

void DeviceLink::runQueuedJobs() {
    // Cleared first, so that jobs queued from now on can schedule another run.
    jobRunQueued_ = false;
    if (terminating_) {
        jobs_.clear();
        return;
    }
    // Still inside a job or a wait: the end of that schedules the run again.
    while (!jobs_.empty() && jobDepth_ == 0 && !busy() && !terminating_) {
        // Taken out before it runs, because the job may itself change the queue.
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        runNow(job);
    }
}

void DeviceLink::endWait() {
    --waitDepth_;
    // Only the end of the outermost wait outside a job schedules; for waits within a job, runNow
    // does it when the job ends.
    if (waitDepth_ == 0 && jobDepth_ == 0 && !jobs_.empty()) scheduleJobs();
}

const char* CommandResultName(CommandResult result) {
    switch (result) {
        case CommandResult::Acked: return "acked";
        case CommandResult::Refused: return "refused";
        case CommandResult::TimedOut: return "timed out";
        case CommandResult::Removed: return "removed";
        case CommandResult::Terminating: return "terminating";
        case CommandResult::Busy: return "busy";
    }
    return "unknown";
}

}  // namespace varkel::device
