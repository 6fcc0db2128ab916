/*
 * Turns window events and cover notices into one start-or-stop decision for a timer whose ticks
 * call leds_.readLiveColours() directly. The event filter and onCoveredChanged() both end in
 * update(), which works the answer out afresh from the window and the cover watch instead of from
 * the event itself. Finished reads come back through restartInterval(), so the timer counts from
 * the latest read, whoever asked for it. The window and the LED object are held by reference and
 * must live as long as this object.
 */
#include "lighting/live_key_colours.h"

#include <QEvent>
#include <QWidget>

#include "device/keyboard_leds.h"
#include "lighting/keyboard_page.h"

namespace varkel::lighting {

LiveKeyColours::LiveKeyColours(QWidget& window, device::KeyboardLeds& leds, QObject* parent)
    : QObject(parent), window_(window), leds_(leds) {
    timer_.setObjectName(QStringLiteral("TimerKeyboardLed"));
    timer_.setInterval(kLiveColourIntervalMs);
    connect(&timer_, &QTimer::timeout, &leds_, &device::KeyboardLeds::readLiveColours);
    // A read made for another reason counts as this interval's.
    connect(&leds_, &device::KeyboardLeds::liveColoursRead, this, &LiveKeyColours::restartInterval);
    connect(&cover_, &platform::CoverWatch::coveredChanged, this, &LiveKeyColours::onCoveredChanged);
    window_.installEventFilter(this);
    // A window already on screen has had its Show event before the filter was installed, so the
    // watch that Show would begin is begun here.
    if (window_.isVisible()) cover_.watch(window_.windowHandle());
    update();
}

LiveKeyColours::~LiveKeyColours() { window_.removeEventFilter(this); }

void LiveKeyColours::restartInterval() {
    // A read must not start a stopped timer, or reading would go on for a window out of sight. For
    // a running one, a read 60 ms after a tick puts the next tick at 160 ms, not 100.
    if (timer_.isActive()) timer_.start();
}

bool LiveKeyColours::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Show:
                // Each mapping of the window asks for the notices anew.
                cover_.watch(window_.windowHandle());
                update();
                break;
            case QEvent::Hide:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::WindowStateChange:
                update();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LiveKeyColours::onCoveredChanged(bool covered) {
    // Taken before update() so that only a start caused by this notice leads to the extra read; a
    // window uncovered but not in front stays stopped and reads nothing.
    const bool wasRunning = timer_.isActive();
    update();
    // Uncovered: what the keys show now, without waiting a tick.
    if (!covered && !wasRunning && timer_.isActive()) leds_.readLiveColours();
}

void LiveKeyColours::update() {
    const bool wanted = WindowInFront(window_) && !cover_.covered();
    // A running timer is left alone: starting it again on each window event would keep pushing the
    // next tick back.
    if (!wanted)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

}  // namespace varkel::lighting
