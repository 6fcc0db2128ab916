/*
 * Reports process exits as signals on the Qt event loop, holding one pidfd and one notifier per
 * followed pid; the pidfd turns readable when its process terminates.
 */
#include "platform/process/process_exits.h"

#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

namespace varkel::platform {

ProcessExits::ProcessExits(QObject* parent) : QObject(parent) {}

ProcessExits::~ProcessExits() { clear(); }

bool ProcessExits::follow(pid_t pid) {
    // A second entry for the same pid would overwrite the first and leak its descriptor.
    if (follows(pid)) return true;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return false;  // closed on exec by the kernel itself
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    followed_[pid] = {fd, notifier};
    connect(notifier, &QSocketNotifier::activated, this, [this, pid] {
        // Dropped before the signal goes out, so a slot can follow the same number again without
        // meeting the old entry.
        forget(pid);
        Q_EMIT ended(pid);
    });
    return true;
}

void ProcessExits::forget(pid_t pid) {
    const auto it = followed_.find(pid);
    if (it == followed_.end()) return;
    release(it->second);
    followed_.erase(it);
}

void ProcessExits::clear() {
    for (auto& [pid, followed] : followed_) release(followed);
    followed_.clear();
}

void ProcessExits::release(Followed& followed) {
    // Possibly called from the notifier's own signal.
    followed.notifier->setEnabled(false);
    followed.notifier->deleteLater();
    ::close(followed.fd);
}

}  // namespace varkel::platform
