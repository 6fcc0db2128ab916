// Writes files on a worker thread, in the order they were queued, each one
// atomically. Saving the five profile files costs several disk flushes; the
// keyboard write that follows does not have to wait for them.
//
// A write that fails (a full disk, a read-only folder) leaves the old file
// and is said to the failure handler. The program's own files are kept in
// memory then: a read gets the kept bytes, and the next write of any file
// tries them again, so no change is lost while the disk cannot take it.
// Failing again with the same bytes is not news, and is not said again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace varkel {

struct FileWriteFailure {
    std::filesystem::path path;
    std::error_code error;
    bool kept = false;  // the bytes are kept and written again later
    // The last failure of the writes that were waiting together: failures
    // are said once the queue has run dry (and no hold is left), all of them
    // one after the other, so that one save that fails is told once.
    bool endsBatch = false;
};

class BackgroundFileWriter {
public:
    // Writes one whole file; an error code when it could not.
    using WriteFunction = std::function<std::error_code(const std::filesystem::path&, std::span<const uint8_t>)>;
    // Called on the worker thread, after the failure is counted.
    using FailureHandler = std::function<void(const FileWriteFailure&)>;

    BackgroundFileWriter();
    // Finishes every queued write before it returns.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Queues `bytes` for `path`. A write to the same path that is still
    // waiting, or kept after a failure, is replaced, so only the newest
    // content is written. Writes kept after a failure are queued again.
    // `keep` false: a failure drops the bytes (a file the user exports,
    // not one of the program's own).
    void write(std::filesystem::path path, std::vector<uint8_t> bytes, bool keep = true);
    // While held, failures are gathered and not said; the last release
    // says them, or the queue running dry after it. The writes of one save
    // (a settings key and five profiles) are queued under one hold, so that
    // a folder that fails each write at once is told once. Holds nest.
    void holdFailures();
    void releaseFailures();
    // The bytes still on their way to `path` (queued, being written right
    // now, or kept after a failure); nullopt when the file on disk is up to
    // date. A reader that asks this first never sees a file older than the
    // last write it queued.
    std::optional<std::vector<uint8_t>> pending(const std::filesystem::path& path) const;
    // Waits until everything queued so far is on disk (or failed).
    void flush();
    // How many queued writes could not be done since the writer started.
    int failures() const;

    void setFailureHandler(FailureHandler handler);
    // Replaces the writing of the files themselves (tests: a disk that fails).
    void setWriteFunction(WriteFunction write);

private:
    struct Job {
        std::filesystem::path path;
        std::vector<uint8_t> bytes;
        bool keep = true;
    };
    void run();
    // Hands the gathered failures to the handler; called with `lock` held.
    void sayFailures(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::deque<Job> kept_;  // failed, waiting for the next write
    std::deque<Job> said_;  // the bytes of each path whose failure was said last
    Job current_;  // the job the worker is writing; valid while busy_
    bool busy_ = false;
    bool stopping_ = false;
    int failures_ = 0;
    std::vector<FileWriteFailure> unsaid_;  // failures to say once the queue is empty
    int holds_ = 0;
    FailureHandler onFailure_;
    WriteFunction writeFile_;
    std::thread worker_;
};

}  // namespace varkel
