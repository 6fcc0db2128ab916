#include "platform/sway/sway_ipc.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace varkel::platform {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = 6;
constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetTree = 4;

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

bool SwayFocusWindow(const std::string& socketPath, long pid, int width, int height) {
    const auto tree = SwayIpc(socketPath, kGetTree, {});
    if (!tree) return false;
    std::optional<long> id;
    std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& node) {
        if (id) return;
        if (node.value("pid", -1L) == pid && node.contains("id") && node.contains("window_rect")) {
            const auto& rect = node["window_rect"];
            if (rect.value("width", -1) == width && rect.value("height", -1) == height) {
                id = node["id"].get<long>();
                return;
            }
        }
        for (const char* children : {"nodes", "floating_nodes"})
            if (node.contains(children))
                for (const auto& child : node[children]) find(child);
    };
    find(nlohmann::json::parse(*tree, nullptr, false));
    if (!id) return false;
    const auto reply = SwayIpc(socketPath, kRunCommand, "[con_id=" + std::to_string(*id) + "] focus");
    if (!reply) return false;
    const nlohmann::json results = nlohmann::json::parse(*reply, nullptr, false);
    return results.is_array() && !results.empty() && results.front().value("success", false);
}

}  // namespace varkel::platform
