/*
 * Runs a ReportReader on one end of a local socket pair while the test plays the device on the
 * other end, then checks which reports and which end-of-device calls come back. The reader's
 * callbacks store into a mutex-guarded recorder, and the test thread blocks on the recorder's
 * condition variable instead of sleeping for a guessed time. In each reader test the pipe and the
 * recorder are declared before the reader, so they are destroyed after it. A separate table test
 * checks how errno values are classified and worded.
 */
#include "platform/hid/report_reader.h"
#include "platform/hid/open_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace varkel::hid {
namespace {

// What the reader thread handed over, waited on from the test thread.
class Received {
public:
    void report(std::span<const uint8_t> r) {
        std::lock_guard lock(mutex_);
        // The span is only a view, so the bytes are copied here for the comparisons made later on
        // the test thread.
        reports_.emplace_back(r.begin(), r.end());
        changed_.notify_all();
    }
    void ended() {
        std::lock_guard lock(mutex_);
        ++ends_;
        changed_.notify_all();
    }
    // Waits without a time limit until at least count reports are stored. The result is a copy
    // made under the lock, so the reader can go on adding while the test looks at it.
    std::vector<std::vector<uint8_t>> waitForReports(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return reports_.size() >= count; });
        return reports_;
    }
    void waitForEnd() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ends_ > 0; });
    }
    int ends() {
        std::lock_guard lock(mutex_);
        return ends_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<uint8_t>> reports_;
    // A counter and not a flag, so that a second call for the same removal would show up as 2.
    int ends_ = 0;
};

// A socket pair that keeps report boundaries, as a hidraw node does.
struct ReportPipe {
    ReportPipe() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0); }
    ~ReportPipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void send(std::vector<uint8_t> report) const {
        // A sequenced-packet socket takes a report whole, so a short count means failure. ASSERT
        // leaves only send(), not the test that called it.
        ASSERT_EQ(::write(fds[1], report.data(), report.size()), static_cast<ssize_t>(report.size()));
    }
    void closeDeviceEnd() {
        ::close(fds[1]);
        // Marks the end as closed, so that the destructor does not close a number the system may
        // have given to another file by then.
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST(ReportReader, HandsOverEachReportInOrder) {
    ReportPipe pipe;
    Received received;
    ReportReader reader(pipe.fds[0], 64, [&](std::span<const uint8_t> r) { received.report(r); },
                        [&] { received.ended(); });
    ASSERT_TRUE(reader.running());
    pipe.send({0x05, 0x01, 0x02});
    pipe.send({0x13});
    // Exactly as long as the 64 given to the reader: a report of full size has to arrive uncut.
    pipe.send(std::vector<uint8_t>(64, 0xAB));
    const auto reports = received.waitForReports(3);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], (std::vector<uint8_t>{0x05, 0x01, 0x02}));
    EXPECT_EQ(reports[1], (std::vector<uint8_t>{0x13}));
    EXPECT_EQ(reports[2], std::vector<uint8_t>(64, 0xAB));
}

TEST(ReportReader, StopWakesAThreadThatIsWaitingForAReport) {
    ReportPipe pipe;
    Received received;
    ReportReader reader(pipe.fds[0], 64, [&](std::span<const uint8_t> r) { received.report(r); },
                        [&] { received.ended(); });
    pipe.send({0x01});
    // Seeing this report proves that the thread is up and has gone round its loop once before
    // stop() is called.
    received.waitForReports(1);
    // Nothing more arrives: the thread sleeps in poll() with no time-out,
    // and only stop() can end it.
    reader.stop();
    EXPECT_FALSE(reader.running());
    EXPECT_EQ(received.ends(), 0);  // a stop is not a removal
    // A second stop() on a stopped reader must return and do nothing.
    reader.stop();
}

TEST(ReportReader, ADeviceThatGoesAwayEndsTheReaderOnce) {
    ReportPipe pipe;
    Received received;
    ReportReader reader(pipe.fds[0], 64, [&](std::span<const uint8_t> r) { received.report(r); },
                        [&] { received.ended(); });
    pipe.send({0x07, 0x00});
    pipe.closeDeviceEnd();
    received.waitForEnd();
    // The report sent before the device went still arrives.
    EXPECT_EQ(received.waitForReports(1).front(), (std::vector<uint8_t>{0x07, 0x00}));
    // Stopping after the device has gone must not add a second end call to the one already
    // counted.
    reader.stop();
    EXPECT_EQ(received.ends(), 1);
}

TEST(OpenFailure, ErrnoValuesMapToWhatTheOwnerCanDo) {
    // The words are compared with the start of the description only. For the Other rows they are
    // the C library's own text for the errno value.
    const struct {
        int error;
        OpenFailure kind;
        const char* words;
    } cases[] = {
        {EACCES, OpenFailure::PermissionDenied, "permission denied"},
        {EPERM, OpenFailure::PermissionDenied, "permission denied"},
        {EBUSY, OpenFailure::Busy, "busy"},
        {ENOENT, OpenFailure::Gone, "gone"},
        {ENODEV, OpenFailure::Gone, "gone"},
        {ENXIO, OpenFailure::Gone, "gone"},
        {EMFILE, OpenFailure::Other, "Too many open files"},
        {EIO, OpenFailure::Other, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ClassifyOpenError(c.error), c.kind);
        const QString text = DescribeOpenError(c.error);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.words))) << text.toStdString();
        // The description has to fit on a single line.
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        // Only a permission failure is mended by the udev rule.
        EXPECT_EQ(text.contains(QStringLiteral("70-varkel.rules")), c.kind == OpenFailure::PermissionDenied);
    }
}

}  // namespace
}  // namespace varkel::hid
