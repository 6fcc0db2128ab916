/*
 * Keeps events in a queue sorted by due time and empties it through one single-shot timer.
 */
#include "sim/event_scheduler.h"

#include <algorithm>

namespace varkel::sim {

EventScheduler::EventScheduler(std::function<void(FirmwareEvent&)> deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver)) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &EventScheduler::deliverDue);
}

void EventScheduler::add(FirmwareEvent event, int delayMs) {
    qint64 due = clock_.elapsed() + std::max(delayMs, 0);
    // Raised to the last entry's due time, which keeps the queue sorted: delays of 50 and then 10
    // added at time 0 both fall due at 50.
    if (!queue_.empty()) due = std::max(due, queue_.back().dueMs);
    queue_.push_back({due, std::move(event)});
    scheduleNext();
}

void EventScheduler::scheduleNext() {
    if (queue_.empty()) return;
    const qint64 wait = std::max<qint64>(0, queue_.front().dueMs - clock_.elapsed());
    if (!timer_.isActive() || timer_.remainingTime() > wait) timer_.start(static_cast<int>(wait));
}

void EventScheduler::deliverDue() {
    while (!queue_.empty() && queue_.front().dueMs <= clock_.elapsed()) {
        // Taken out before the call, because the handler may clear the queue.
        FirmwareEvent e = std::move(queue_.front().event);
        queue_.pop_front();
        deliver_(e);  // may add or clear
    }
    scheduleNext();
}

}  // namespace varkel::sim
