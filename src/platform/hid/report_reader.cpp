#include "platform/hid/report_reader.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

namespace varkel::hid {

ReportReader::ReportReader(int fd, std::size_t maxReportSize, ReportHandler onReport, EndHandler onEnd)
    : fd_(fd),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      maxReportSize_(maxReportSize),
      onReport_(std::move(onReport)),
      onEnd_(std::move(onEnd)) {
    if (stopFd_ >= 0) thread_ = std::thread([this] { run(); });
}

ReportReader::~ReportReader() {
    stop();
    if (stopFd_ >= 0) ::close(stopFd_);
}

void ReportReader::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void ReportReader::run() {
    std::vector<uint8_t> buffer(maxReportSize_);
    pollfd watched[2] = {{fd_, POLLIN | POLLRDHUP, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[1].revents) return;  // stop() asked: no end report
        if (watched[0].revents & POLLIN) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            // 0 bytes from a node that has not hung up is an empty report
            // (the link drops it with a trace line); after a hang-up it is
            // the end.
            const bool hungUp = watched[0].revents & (POLLHUP | POLLERR | POLLRDHUP);
            if (n > 0 || (n == 0 && !hungUp)) {
                onReport_(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            break;  // the other end closed, or the device failed
        }
        if (watched[0].revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)) break;
    }
    onEnd_();
}

}  // namespace varkel::hid
