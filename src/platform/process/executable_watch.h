// Tells when executable files are opened, which the kernel reports for every
// exec of them too: one inotify descriptor on the event loop, opened with
// the first file and closed with the last, so that watching nothing holds
// nothing. The kernel sleeps on it; nothing here wakes up by itself.
#pragma once

#include <QObject>

#include <string>
#include <vector>

class QSocketNotifier;

namespace varkel::platform {

class ExecutableWatch : public QObject {
    Q_OBJECT
public:
    explicit ExecutableWatch(QObject* parent = nullptr);
    ~ExecutableWatch() override;

    // Watches `path` (a symbolic link at its target). The watch's number, or
    // -1 with errno set. Paths that name the same file share one number.
    int add(const std::string& path);
    // Drops every watch and closes the descriptor.
    void clear();
    // The inotify descriptor, -1 while nothing is watched.
    int descriptor() const { return fd_; }

Q_SIGNALS:
    // A watched file was opened: executed, or read as a file. -1 when the
    // kernel's queue overflowed and any of them may have been.
    void opened(int watch);
    // A watched file may be another one now: it was renamed, replaced, had
    // its attributes changed or was deleted, or its watch ended.
    void changed(int watch);

private:
    void readEvents();

    int fd_ = -1;
    int generation_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace varkel::platform
