// A worker thread that reads input reports from a device descriptor and
// sleeps in poll() until one arrives: a connected keyboard that sends
// nothing costs no wake-ups. stop() wakes it through an eventfd.
//
//   ReportReader reader(fd, [](std::span<const uint8_t> r) { ... }, [] { ... });
//   ...
//   reader.stop();   // returns once the thread has ended
//
// The callbacks run on the reader thread. One read() hands over one report
// (hidraw and SOCK_SEQPACKET keep report boundaries); an empty read is an
// empty report unless the descriptor has hung up.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <thread>

namespace varkel::hid {

class ReportReader {
public:
    using ReportHandler = std::function<void(std::span<const uint8_t>)>;
    // The descriptor failed, hung up or reached its end; called at most once,
    // and never after stop().
    using EndHandler = std::function<void()>;

    // Does not take ownership of `fd`; it must stay open until stop().
    ReportReader(int fd, std::size_t maxReportSize, ReportHandler onReport, EndHandler onEnd);
    ~ReportReader();
    ReportReader(const ReportReader&) = delete;
    ReportReader& operator=(const ReportReader&) = delete;

    // Ends the thread; safe to call more than once.
    void stop();
    // False when the stop descriptor could not be made (then no thread runs).
    bool running() const { return thread_.joinable(); }

private:
    void run();

    int fd_;
    int stopFd_;
    std::size_t maxReportSize_;
    ReportHandler onReport_;
    EndHandler onEnd_;
    std::thread thread_;
};

}  // namespace varkel::hid
