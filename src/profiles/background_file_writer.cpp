#include "profiles/background_file_writer.h"

#include <algorithm>
#include <utility>

#include "profiles/atomic_file.h"

namespace varkel {

BackgroundFileWriter::BackgroundFileWriter() : worker_([this] { run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void BackgroundFileWriter::write(std::filesystem::path path, std::vector<uint8_t> bytes) {
    {
        std::lock_guard lock(mutex_);
        auto pending = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; });
        if (pending != queue_.end())
            pending->bytes = std::move(bytes);
        else
            queue_.push_back(Job{std::move(path), std::move(bytes)});
    }
    wake_.notify_one();
}

std::optional<std::vector<uint8_t>> BackgroundFileWriter::pending(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    // The newest content wins: a queued job replaces the one being written.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (it->path == path) return it->bytes;
    if (busy_ && current_.path == path) return current_.bytes;
    return std::nullopt;
}

void BackgroundFileWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

int BackgroundFileWriter::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

void BackgroundFileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything is written
        current_ = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        // current_ is only changed by this thread; readers copy it under the lock.
        const bool ok = WriteFileAtomically(current_.path, current_.bytes);
        lock.lock();
        busy_ = false;
        current_ = Job{};
        if (!ok) ++failures_;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace varkel
