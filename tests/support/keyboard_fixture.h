// The keyboard on the real path, for tests that run under umockdev's preload
// and the node preload (hidraw_node_shim.c): umockdev fakes the sysfs tree,
// the udev database and the uevents of a USB keyboard; its hidraw nodes are
// answered by this fixture, which drives the simulated keyboard's firmware
// model. Programs started by the test (the program, varkelctl) inherit the
// environment and see the same keyboard.
//
//   KeyboardFixture keyboard;         // skips nothing: check Available() first
//   keyboard.plug();                  // "add" uevents; /dev/hidraw1 answers
//   ... run the code under test ...
//   keyboard.withModel([](sim::FirmwareModel& m) { ... });
//   keyboard.unplug();                // "remove" uevents; reads end with EIO
//
// The keyboard shows two interfaces, as a real one does: interface 0, the
// boot keyboard (/dev/hidraw0, no vendor usage page), and interface 1, the
// vendor interface that the program talks to (/dev/hidraw1). Nodes answer
// on a thread of the fixture; every operation is recorded for the tests.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/firmware_model.h"

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace varkel::testing {

enum class NodeOp { Write, Read, Ioctl };

// The modelled bus between host and keyboard: each report takes its latency
// on the wire, counted from the moment it set off, not from when the
// fixture's thread got round to it, and one report follows another in each
// direction. The sleeps run with the finest timer slack, so that the
// kernel's default slack (50 us a sleep) does not add to the model.
class WireLatency {
public:
    using Clock = std::chrono::steady_clock;
    WireLatency(int outputMs, int inputMs) : output_(outputMs), input_(inputMs) {}
    // Call on the thread that sleeps, before its first sleep.
    static void SleepPrecisely();
    // Returns once an output report sent at `sent` has reached the keyboard.
    Clock::time_point outputArrives(Clock::time_point sent);
    // Returns once an input report the keyboard sent at `sent` has reached
    // the host.
    void inputArrives(Clock::time_point sent);

    // Where the time beyond the model goes, in microseconds, one entry per
    // report: from an input report handed over to the next output report
    // sent (the host's turn: its reader, its event loop, the next command),
    // and how late the sleep before each input report woke (the fixture's
    // own cost; a late output report is made up by the input's deadline).
    struct Stamps {
        std::vector<double> hostTurnUs;
        std::vector<double> lateWakeUs;
    };
    const Stamps& stamps() const { return stamps_; }
    void clearStamps() { stamps_ = {}; }

private:

    std::chrono::milliseconds output_;
    std::chrono::milliseconds input_;
    Clock::time_point inputFree_{};
    Clock::time_point lastInput_{};
    Stamps stamps_;
};

struct KeyboardFixtureOptions {
    uint16_t vendorId = 0x3F1A;
    uint16_t productId = 0x0B77;
    uint16_t release = 0x0110;
    std::string manufacturer = "Varkel";
    std::string product = "Varkel Gaming Keyboard";
    // The vendor interface's report descriptor (default: the keyboard's own).
    std::vector<uint8_t> vendorDescriptor;
    // How long each output report takes to reach the keyboard (the write
    // returns after it), as an interrupt transfer would.
    int outputLatencyMs = 0;
    // How long the keyboard's answers take to come back, per input report.
    int inputLatencyMs = 0;
};

// One open() of a node, as the fixture saw it.
struct NodeOpen {
    std::string node;  // "hidraw1"
    int flags = 0;
    int error = 0;  // what the open gave back; 0 on success
};

class KeyboardFixture {
public:
    static constexpr const char* kBootNode = "/dev/hidraw0";
    static constexpr const char* kVendorNode = "/dev/hidraw1";
    static constexpr const char* kOtherNode = "/dev/hidraw2";

    explicit KeyboardFixture(KeyboardFixtureOptions options = {});
    ~KeyboardFixture();
    KeyboardFixture(const KeyboardFixture&) = delete;
    KeyboardFixture& operator=(const KeyboardFixture&) = delete;

    // Empty when this process runs under both preloads; else why not.
    static std::string Unavailable();
    // For programs that ctest does not start (the benches): starts this
    // program again under both preloads, `nodeShim` being the node
    // preload's path, unless it runs under them already. Returns when no
    // start was needed or the start failed (said on standard error).
    static void RunUnderPreloads(char** argv, const char* nodeShim);
    // True in a program that RunUnderPreloads started again.
    static bool StartedUnderPreloads();

    // The keyboard arrives: its sysfs devices, its nodes, "add" uevents.
    void plug();
    // The keyboard goes: the nodes end as the kernel ends a removed node
    // (reads EIO, writes and ioctls ENODEV), then "remove" uevents and the
    // sysfs devices go. Safe to call when it is not plugged.
    void unplug();
    bool plugged() const;
    // A mouse of another vendor on its own node (/dev/hidraw2).
    void plugOtherDevice();

    // Runs `f` with the model while no node operation runs.
    void withModel(const std::function<void(sim::FirmwareModel&)>& f);
    // The keyboard's own key P(key+1); its input report goes to every reader.
    void pressKey(int key);
    // Hands every open reader of the vendor node `bytes` as one read answer
    // (any length, also 0 or longer than any report).
    void sendRawInput(const std::vector<uint8_t>& bytes);

    // ---- Faults, counted from the call.
    // The nth operation `op` on the vendor node fails with `error`.
    void failNth(NodeOp op, int nth, int error);
    // The first ioctl `request` on the vendor node fails with `error`; the
    // request is matched by its number, so HIDIOCGFEATURE(0) stands for a
    // feature read of any length. With `removes` the keyboard is unplugged
    // at that moment, as when it is pulled out while the request runs.
    void failRequest(unsigned long request, int error, bool removes = false);
    // Every open of the keyboard's nodes fails with `error` (0: none).
    void failOpens(int error);
    // Feature reads answer `bytes` fewer bytes than the report has.
    void shortenFeatureAnswers(int bytes);
    // The keyboard is removed when output report number `n` (from 1,
    // counted from the call) arrives; that write fails.
    void unplugAtOutput(int n);

    // ---- What happened.
    std::vector<NodeOpen> opens() const;
    int outputReports() const;
    // True once the keyboard was removed by unplugAtOutput.
    bool unpluggedByFault() const;
    // The modelled wire's stamps (see WireLatency), and clearing them.
    WireLatency::Stamps wireStamps() const;
    void clearWireStamps();
    // The thread that answers the nodes (for counting the wake-ups of the
    // other threads).
    long serverThreadId() const { return serverThreadId_; }
    // When the keyboard was last removed.
    std::chrono::steady_clock::time_point removedAt() const;

private:
    struct Node;
    struct Connection;

    void serve();
    void wake();
    void addNode(const std::string& name, const std::string& hidPath, bool vendor);
    void acceptOn(Node& node);
    void handle(Connection& c);
    void answerOpen(Connection& c, int flags);
    void answerWrite(Connection& c, const uint8_t* bytes, size_t n, WireLatency::Clock::time_point sent);
    void answerIoctl(Connection& c, uint32_t request, uint8_t* argument, size_t n);
    // True when a fault of `op` (an ioctl: with this request) is due now;
    // unplugs the keyboard when the fault says so.
    bool faultHits(NodeOp op, int& error, uint32_t request = 0);
    void deliverEvents();
    void sendToReaders(uint8_t kind, const void* bytes, size_t n);
    void removeNodes();
    void closeConnection(Connection& c);
    int64_t nowMs() const;

    KeyboardFixtureOptions options_;
    UMockdevTestbed* testbed_ = nullptr;
    std::string nodeFolder_;
    std::vector<std::string> sysfsPaths_;  // keyboard devices, parents first
    bool otherPlugged_ = false;

    mutable std::recursive_mutex lock_;
    sim::FirmwareModel model_;
    std::vector<Node*> nodes_;
    std::vector<Connection*> connections_;
    std::vector<NodeOpen> opens_;
    bool plugged_ = false;
    int outputs_ = 0;
    struct Fault {
        NodeOp op;
        int nth;
        int error;
        int seen;
        int requestNumber = -1;  // ioctls: only this _IOC_NR counts; -1: every one
        bool removes = false;
    };
    std::vector<Fault> faults_;
    int openError_ = 0;
    int featureShortBy_ = 0;
    int unplugAt_ = -1;
    bool unpluggedByFault_ = false;
    int64_t startMs_ = 0;
    std::chrono::steady_clock::time_point removedAt_;
    WireLatency wire_;
    // When the model last took a report (its answers set off then).
    WireLatency::Clock::time_point modelStep_{};

    int wakeFd_ = -1;
    std::atomic<long> serverThreadId_{-1};
    bool stopping_ = false;
    std::thread server_;
};

}  // namespace varkel::testing

// In a GoogleTest test: skips it, with the reason, where the fixture cannot run.
#define SKIP_WITHOUT_FIXTURE()                                                                   \
    if (const std::string why = ::varkel::testing::KeyboardFixture::Unavailable(); !why.empty()) \
    GTEST_SKIP() << why
