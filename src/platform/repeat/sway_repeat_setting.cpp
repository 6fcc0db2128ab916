#include "platform/repeat/sway_repeat_setting.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/sway/sway_ipc.h"

namespace varkel::platform {

namespace {

constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetInputs = 100;
// What sway uses while no keyboard has values of its own (sway-input(5)).
constexpr RepeatValues kSwayDefaults{600, 25};

}  // namespace

std::optional<RepeatValues> SwayRepeatSetting::read() {
    const auto reply = SwayIpc(socketPath_, kGetInputs, {});
    if (!reply) return std::nullopt;
    const nlohmann::json inputs = nlohmann::json::parse(*reply, nullptr, false);
    if (!inputs.is_array()) return std::nullopt;
    listed_ = false;
    for (const auto& input : inputs) {
        if (input.value("type", "") != "keyboard" || !input.contains("repeat_delay")) continue;
        listed_ = true;
        return RepeatValues{input.value("repeat_delay", kSwayDefaults.delayMs),
                            input.value("repeat_rate", kSwayDefaults.rate)};
    }
    return kSwayDefaults;
}

// Delay step 1 and speed 25 arrive as 500 ms and 24.68 and are sent as "repeat_delay 500" and
// "repeat_rate 25": the rate goes out as a whole number.
bool SwayRepeatSetting::write(const RepeatValues& values) {
    const std::string command = "input type:keyboard repeat_delay " + std::to_string(values.delayMs) +
                                "; input type:keyboard repeat_rate " +
                                std::to_string(std::lround(values.rate));
    const auto reply = SwayIpc(socketPath_, kRunCommand, command);
    if (!reply) return false;
    const nlohmann::json results = nlohmann::json::parse(*reply, nullptr, false);
    if (!results.is_array() || results.empty()) return false;
    // The reply has one result for each command between semicolons; both must have succeeded.
    for (const auto& result : results)
        if (!result.value("success", false)) return false;
    return true;
}

}  // namespace varkel::platform
