// sway-map-timer: starts a program in the sway session of $SWAYSOCK and
// reports how long it took from exec until the compositor mapped its first
// window (sway's "new" window event, sent once the window's first frame is
// committed), then ends the program.
//
//   sway-map-timer -- PROGRAM [ARGS...]
//
// Prints one line: map_ms=...
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "timed_program.h"

namespace {

using varkel::bench::EndChild;
using varkel::bench::NowMs;

// The array is seven bytes with its terminator; only the first six go over the wire, hence the
// literal 6 in Send and Receive.
constexpr char kMagic[] = "i3-ipc";
constexpr uint32_t kSubscribe = 2;
// The top bit marks an event rather than a reply to a request.
constexpr uint32_t kWindowEvent = 0x80000003;

// A stream socket may hand over a message in fragments, so this loops until n bytes are in.
// timeoutMs limits each wait, not the whole read. Timeout, error and end of stream all give false;
// n of 0 succeeds without waiting.
bool ReadAll(int fd, void* data, size_t n, int timeoutMs) {
    auto* bytes = static_cast<char*>(data);
    while (n > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        const ssize_t got = read(fd, bytes, n);
        if (got <= 0) return false;
        bytes += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool Send(int fd, uint32_t type, const std::string& payload) {
    std::string message(kMagic, 6);
    // Both numbers go out in host byte order, as the protocol expects. The subscription's payload
    // has 10 bytes, so its message is 6 + 8 + 10 = 24.
    const uint32_t header[2] = {static_cast<uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    return write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
}

// One message: its type and payload.
bool Receive(int fd, uint32_t& type, std::string& payload, int timeoutMs) {
    char head[14];
    if (!ReadAll(fd, head, sizeof head, timeoutMs) || std::memcmp(head, kMagic, 6) != 0) return false;
    uint32_t length = 0;
    // The length starts at offset 6, which is not aligned for a uint32_t, so it is copied out
    // rather than read through a cast.
    std::memcpy(&length, head + 6, 4);
    std::memcpy(&type, head + 10, 4);
    payload.assign(length, '\0');
    return ReadAll(fd, payload.data(), length, timeoutMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
        std::fprintf(stderr, "usage: sway-map-timer -- PROGRAM [ARGS...]\n");
        return 2;
    }
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A length equal to the array's size is refused too, since strcpy also writes the terminator.
    if (!path || std::strlen(path) >= sizeof address.sun_path) return 1;
    std::strcpy(address.sun_path, path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "sway-map-timer: cannot reach sway at %s\n", path);
        return 1;
    }
    uint32_t type = 0;
    std::string payload;
    // The subscription is confirmed before the fork, so that even a window opened at once is
    // reported.
    if (!Send(fd, kSubscribe, R"(["window"])") || !Receive(fd, type, payload, 5000) ||
        payload.find("true") == std::string::npos) {
        std::fprintf(stderr, "sway-map-timer: the subscription failed\n");
        return 1;
    }

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::perror("exec");
        // _exit leaves out the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    double mappedAt = -1;
    while (mappedAt < 0 && Receive(fd, type, payload, 20000)) {
        if (type != kWindowEvent) continue;
        // With exceptions off, malformed JSON gives a discarded value and the loop goes on to the
        // next message.
        const auto event = nlohmann::json::parse(payload, nullptr, false);
        if (!event.is_discarded() && event.value("change", "") == "new") mappedAt = NowMs();
    }
    EndChild(pid);
    if (mappedAt < 0) {
        std::fprintf(stderr, "sway-map-timer: no window within 20 s\n");
        return 1;
    }
    std::printf("map_ms=%.1f\n", mappedAt - start);
    return 0;
}
