#include "platform/repeat/sway_repeat_setting.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace varkel::platform {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = 6;
constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetInputs = 100;
// What sway uses while no keyboard has values of its own (sway-input(5)).
constexpr RepeatValues kSwayDefaults{600, 25};

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> SwayIpc(const std::string& socketPath, uint32_t type, const std::string& payload) {
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // sway answers at once; a socket that does not must not hang the window.
    const timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::optional<std::string> reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        std::string message(kMagic, kMagicSize);
        const uint32_t header[2] = {static_cast<uint32_t>(payload.size()), type};
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message += payload;
        char answer[kMagicSize + sizeof header];
        if (SendAll(fd, message.data(), message.size()) && ReceiveAll(fd, answer, sizeof answer) &&
            std::memcmp(answer, kMagic, kMagicSize) == 0) {
            uint32_t size = 0;
            std::memcpy(&size, answer + kMagicSize, sizeof size);
            std::string body(size, '\0');
            if (ReceiveAll(fd, body.data(), size)) reply = std::move(body);
        }
    }
    close(fd);
    return reply;
}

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

bool SwayRepeatSetting::write(const RepeatValues& values) {
    const std::string command = "input type:keyboard repeat_delay " + std::to_string(values.delayMs) +
                                "; input type:keyboard repeat_rate " +
                                std::to_string(std::lround(values.rate));
    const auto reply = SwayIpc(socketPath_, kRunCommand, command);
    if (!reply) return false;
    const nlohmann::json results = nlohmann::json::parse(*reply, nullptr, false);
    if (!results.is_array() || results.empty()) return false;
    for (const auto& result : results)
        if (!result.value("success", false)) return false;
    return true;
}

}  // namespace varkel::platform
