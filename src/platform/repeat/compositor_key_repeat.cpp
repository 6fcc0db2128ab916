/*
 * Keeps a compositor's repeat delay and rate in step with the profile's units, and remembers the
 * values to return to after a preview.
 */
#include "platform/repeat/compositor_key_repeat.h"

namespace varkel::platform {

std::unique_ptr<CompositorKeyRepeat> CompositorKeyRepeat::open(std::unique_ptr<RepeatSetting> setting) {
    const std::optional<RepeatValues> now = setting->read();
    if (!now) return nullptr;
    return std::unique_ptr<CompositorKeyRepeat>(new CompositorKeyRepeat(std::move(setting), *now));
}

// 600 ms and 25 characters per second become delay 1 and, through an interval of 40 ms, speed 25.
// `kept_` holds the values as read, not rounded to profile steps, so undoing a preview restores
// them exactly.
CompositorKeyRepeat::CompositorKeyRepeat(std::unique_ptr<RepeatSetting> setting, const RepeatValues& now)
    : setting_(std::move(setting)),
      delay_(RepeatDelayFromMs(now.delayMs)),
      speed_(now.rate > 0 ? RepeatSpeedFromIntervalMs(static_cast<int>(1000.0 / now.rate + 0.5)) : 0),
      kept_(now) {}

CompositorKeyRepeat::~CompositorKeyRepeat() {
    // A value only previewed does not outlive the program.
    if (previewing_) setting_->write(kept_);
}

bool CompositorKeyRepeat::setDelay(int delay, bool permanent) { return apply(delay, speed_, permanent); }

bool CompositorKeyRepeat::setSpeed(int speed, bool permanent) { return apply(delay_, speed, permanent); }

// Both values are written together, the unchanged one from its last known step. A failed write
// leaves the fields as they were.
bool CompositorKeyRepeat::apply(int delay, int speed, bool permanent) {
    const RepeatValues values{RepeatDelayMs(delay), RepeatRate(speed)};
    if (!setting_->write(values)) return false;
    delay_ = delay;
    speed_ = speed;
    if (permanent) kept_ = values;
    // Previewing the kept values again leaves nothing to undo.
    previewing_ = !(values == kept_);
    return true;
}

}  // namespace varkel::platform
