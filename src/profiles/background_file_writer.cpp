#include "profiles/background_file_writer.h"

#include <algorithm>
#include <utility>

#include "profiles/atomic_file.h"

namespace varkel {

namespace {

std::error_code WriteAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::error_code error;
    if (WriteFileAtomically(path, bytes, &error)) return {};
    // A failure always carries a reason.
    return error ? error : std::make_error_code(std::errc::io_error);
}

}  // namespace

BackgroundFileWriter::BackgroundFileWriter() : writeFile_(WriteAtomically), worker_([this] { run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void BackgroundFileWriter::write(std::filesystem::path path, std::vector<uint8_t> bytes, bool keep) {
    {
        std::lock_guard lock(mutex_);
        // Kept writes go first, in their order; one for this path is replaced.
        for (Job& job : kept_)
            if (job.path != path) queue_.push_back(std::move(job));
        kept_.clear();
        auto pending = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; });
        if (pending != queue_.end()) {
            pending->bytes = std::move(bytes);
            pending->keep = keep;
        } else {
            queue_.push_back(Job{std::move(path), std::move(bytes), keep});
        }
    }
    wake_.notify_one();
}

void BackgroundFileWriter::holdFailures() {
    std::lock_guard lock(mutex_);
    ++holds_;
}

void BackgroundFileWriter::releaseFailures() {
    {
        std::lock_guard lock(mutex_);
        if (holds_ > 0) --holds_;
    }
    // The worker says what it gathered, should it be idle already.
    wake_.notify_one();
}

std::optional<std::vector<uint8_t>> BackgroundFileWriter::pending(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    // The newest content wins: a queued job replaces the one being written,
    // which replaces one kept from before.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (it->path == path) return it->bytes;
    if (busy_ && current_.path == path) return current_.bytes;
    for (const Job& job : kept_)
        if (job.path == path) return job.bytes;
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

void BackgroundFileWriter::setFailureHandler(FailureHandler handler) {
    std::lock_guard lock(mutex_);
    onFailure_ = std::move(handler);
}

void BackgroundFileWriter::setWriteFunction(WriteFunction write) {
    std::lock_guard lock(mutex_);
    writeFile_ = std::move(write);
}

void BackgroundFileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || (holds_ == 0 && !unsaid_.empty()); });
        if (queue_.empty() && holds_ == 0 && !unsaid_.empty()) {
            sayFailures(lock);
            continue;
        }
        if (queue_.empty()) return;  // stopping, and everything is written
        current_ = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        const WriteFunction writeFile = writeFile_;
        lock.unlock();
        // current_ is only changed by this thread; readers copy it under the lock.
        const std::error_code error = writeFile(current_.path, current_.bytes);
        lock.lock();
        const auto said = std::find_if(said_.begin(), said_.end(), [&](const Job& j) { return j.path == current_.path; });
        if (!error && said != said_.end()) said_.erase(said);
        if (error) {
            ++failures_;
            const bool news = said == said_.end() || said->bytes != current_.bytes;
            if (said != said_.end()) said_.erase(said);
            said_.push_back(current_);
            const FileWriteFailure failure{current_.path, error, current_.keep};
            // A newer write of the same file, queued meanwhile, makes this one moot.
            const bool superseded = std::any_of(queue_.begin(), queue_.end(),
                                                [&](const Job& j) { return j.path == current_.path; });
            if (current_.keep && !superseded) kept_.push_back(current_);
            if (news) unsaid_.push_back(failure);
        }
        // Still busy while the handler runs, so a flush waits for it.
        if (queue_.empty() && holds_ == 0) sayFailures(lock);
        busy_ = false;
        current_ = Job{};
        if (queue_.empty()) idle_.notify_all();
    }
}

void BackgroundFileWriter::sayFailures(std::unique_lock<std::mutex>& lock) {
    if (unsaid_.empty()) return;
    std::vector<FileWriteFailure> failures = std::move(unsaid_);
    unsaid_.clear();
    failures.back().endsBatch = true;
    if (const FailureHandler onFailure = onFailure_) {
        const bool wasBusy = busy_;
        busy_ = true;  // a flush waits until they are said
        lock.unlock();
        for (const FileWriteFailure& f : failures) onFailure(f);
        lock.lock();
        busy_ = wasBusy;
        if (!busy_ && queue_.empty()) idle_.notify_all();
    }
}

}  // namespace varkel
