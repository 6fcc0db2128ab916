// Writes files on a worker thread, in the order they were queued, each one
// atomically. Saving the five profile files costs several disk flushes; the
// keyboard write that follows does not have to wait for them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace varkel {

class BackgroundFileWriter {
public:
    BackgroundFileWriter();
    // Finishes every queued write before it returns.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Queues `bytes` for `path`. A write to the same path that is still
    // waiting is replaced, so only the newest content is written.
    void write(std::filesystem::path path, std::vector<uint8_t> bytes);
    // The bytes still on their way to `path` (queued, or being written right
    // now); nullopt when the file on disk is up to date. A reader that asks
    // this first never sees a file older than the last write it queued.
    std::optional<std::vector<uint8_t>> pending(const std::filesystem::path& path) const;
    // Waits until everything queued so far is on disk (or failed).
    void flush();
    // How many queued writes could not be done since the writer started.
    int failures() const;

private:
    struct Job {
        std::filesystem::path path;
        std::vector<uint8_t> bytes;
    };
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    Job current_;  // the job the worker is writing; valid while busy_
    bool busy_ = false;
    bool stopping_ = false;
    int failures_ = 0;
    std::thread worker_;
};

}  // namespace varkel
