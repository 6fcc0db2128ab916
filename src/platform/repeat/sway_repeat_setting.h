// sway's key repeat, through its IPC socket ($SWAYSOCK): read from the first
// keyboard of "get_inputs", written with "input type:keyboard repeat_delay
// … repeat_rate …", which also holds for keyboards plugged in later.
#pragma once

#include <string>

#include "platform/repeat/compositor_key_repeat.h"

namespace varkel::platform {

class SwayRepeatSetting : public RepeatSetting {
public:
    explicit SwayRepeatSetting(std::string socketPath) : socketPath_(std::move(socketPath)) {}
    std::optional<RepeatValues> read() override;
    bool readValuesInForce() const override { return listed_; }
    bool write(const RepeatValues& values) override;

private:
    std::string socketPath_;
    bool listed_ = false;
};

}  // namespace varkel::platform
