/*
 * Keeps the values last written apart from those to fall back to, so that a preview can be undone
 * on destruction. Both start from one read in open().
 */
#include "platform/repeat/compositor_key_repeat.h"

namespace varkel::platform {

std::unique_ptr<CompositorKeyRepeat> CompositorKeyRepeat::open(std::unique_ptr<RepeatSetting> setting) {
    const std::optional<RepeatValues> now = setting->read();
    if (!now) return nullptr;
    const bool known = setting->readValuesInForce();
    return std::unique_ptr<CompositorKeyRepeat>(
        new CompositorKeyRepeat(std::move(setting), known ? now : std::nullopt));
}

CompositorKeyRepeat::CompositorKeyRepeat(std::unique_ptr<RepeatSetting> setting, std::optional<RepeatValues> now)
    : setting_(std::move(setting)), now_(now), kept_(now) {}

CompositorKeyRepeat::~CompositorKeyRepeat() {
    // A value only previewed does not outlive the program.
    if (kept_ && now_ != kept_) setting_->write(*kept_);
}

bool CompositorKeyRepeat::set(int delay, int speed, bool permanent) {
    const RepeatValues wanted{RepeatDelayMs(delay), RepeatRate(speed)};
    // An unknown now_ differs from any values, so the first call writes. A failed write leaves
    // both records unchanged.
    if (now_ != wanted) {
        if (!setting_->write(wanted)) return false;
        now_ = wanted;
    }
    // Making a previewed value permanent needs no second write.
    if (permanent) kept_ = wanted;
    return true;
}

}  // namespace varkel::platform
