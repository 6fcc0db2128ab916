// Follows processes until they end: one pidfd per process on the event loop,
// readable once the process has ended. A pidfd names the process itself,
// never a later one that gets the same number.
#pragma once

#include <QObject>

#include <sys/types.h>

#include <map>

class QSocketNotifier;

namespace varkel::platform {

class ProcessExits : public QObject {
    Q_OBJECT
public:
    explicit ProcessExits(QObject* parent = nullptr);
    ~ProcessExits() override;

    // Follows `pid`. False when it has already ended (or pidfds are not
    // available: errno says which); ended() is then not sent for it.
    bool follow(pid_t pid);
    bool follows(pid_t pid) const { return followed_.count(pid) != 0; }
    // Stops following `pid` without a signal.
    void forget(pid_t pid);
    void clear();
    int count() const { return static_cast<int>(followed_.size()); }

Q_SIGNALS:
    // A followed process ended; it is no longer followed.
    void ended(pid_t pid);

private:
    struct Followed {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
    };
    void release(Followed& followed);

    std::map<pid_t, Followed> followed_;
};

}  // namespace varkel::platform
