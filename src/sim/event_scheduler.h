// Hands the keyboard's events over one by one from the event loop, in the
// order they were added and each no earlier than its due time: a report held
// back holds back everything after it, as on a single USB pipe.
#pragma once

#include "sim/firmware_model.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace varkel::sim {

class EventScheduler : public QObject {
    Q_OBJECT
public:
    explicit EventScheduler(std::function<void(FirmwareEvent&)> deliver, QObject* parent = nullptr);

    // Delivers `event` `delayMs` from now, never before an event added earlier
    // and never from inside this call.
    void add(FirmwareEvent event, int delayMs);
    void clear() { queue_.clear(); }
    int pending() const { return static_cast<int>(queue_.size()); }

private:
    struct Entry {
        qint64 dueMs;
        FirmwareEvent event;
    };
    void deliverDue();
    void scheduleNext();

    std::function<void(FirmwareEvent&)> deliver_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::deque<Entry> queue_;
};

}  // namespace varkel::sim
