// The clock of the live key colours: the one object that decides whether
// the keyboard's colours are read, every 100 ms, for the keyboard page.
// They are read exactly while somebody can see them: the window shown, not
// minimised, in front (or shown, where no window manager picks a front),
// and not wholly covered by other windows. A window that comes back into
// sight gets its colours at once, not a tick later.
#pragma once

#include <QObject>
#include <QTimer>

#include "platform/window/cover_watch.h"

class QWidget;

namespace varkel::device {
class KeyboardLeds;
}

namespace varkel::lighting {

inline constexpr int kLiveColourIntervalMs = 100;

class LiveKeyColours : public QObject {
    Q_OBJECT
public:
    LiveKeyColours(QWidget& window, device::KeyboardLeds& leds, QObject* parent = nullptr);
    ~LiveKeyColours() override;

    bool running() const { return timer_.isActive(); }
    // Whether the window system says that nothing of the window can be seen.
    bool covered() const { return cover_.covered(); }
    // The window was moved: the next read a full interval from now.
    void restartInterval();
    // Each tick (for the benches that count them).
    const QTimer& timer() const { return timer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void onCoveredChanged(bool covered);

    QWidget& window_;
    device::KeyboardLeds& leds_;
    platform::CoverWatch cover_;
    QTimer timer_;
};

}  // namespace varkel::lighting
