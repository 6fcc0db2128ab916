// sway's IPC socket ($SWAYSOCK): one message, one reply, in sway's own
// framing; and what the program asks of sway through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varkel::platform {

// One IPC exchange: the reply's payload, nullopt when the socket does not
// answer as sway does (within 2 s).
std::optional<std::string> SwayIpc(const std::string& socketPath, uint32_t type, const std::string& payload);

// Focuses, and so raises, the window of process `pid` whose content is
// `width` x `height` (logical pixels); whether sway did.
bool SwayFocusWindow(const std::string& socketPath, long pid, int width, int height);

}  // namespace varkel::platform
