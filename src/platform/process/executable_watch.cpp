#include "platform/process/executable_watch.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varkel::platform {

namespace {
// Attributes cover a replacement by rename, which drops the old file's
// link count; the watch stays on the old file until it is freed.
constexpr uint32_t kEvents = IN_OPEN | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
}  // namespace

ExecutableWatch::ExecutableWatch(QObject* parent) : QObject(parent) {}

ExecutableWatch::~ExecutableWatch() { clear(); }

int ExecutableWatch::add(const std::string& path) {
    if (fd_ < 0) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return -1;
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ExecutableWatch::readEvents);
    }
    return ::inotify_add_watch(fd_, path.c_str(), kEvents);
}

void ExecutableWatch::clear() {
    if (fd_ < 0) return;
    ++generation_;
    // Possibly called from the notifier's own signal.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
}

void ExecutableWatch::readEvents() {
    // Every event queued so far, then the handlers: a handler may clear the
    // watch, which closes the descriptor being read.
    std::vector<std::pair<int, uint32_t>> events;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            events.emplace_back(event.wd, event.mask);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    const int generation = generation_;
    for (const auto& [watch, mask] : events) {
        // Numbers start again with a new descriptor: events of the old one
        // would name the wrong files.
        if (generation != generation_) return;
        if (mask & IN_Q_OVERFLOW) Q_EMIT opened(-1);
        if (mask & IN_OPEN) Q_EMIT opened(watch);
        if (mask & (IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) Q_EMIT changed(watch);
    }
}

}  // namespace varkel::platform
