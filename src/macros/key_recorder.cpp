#include "macros/key_recorder.h"

#include "macros/key_name_table.h"
#include "macros/macro_record.h"

namespace varkel {

namespace {

constexpr int kVkEnter = 0x0D;

// The keypad key at the position of a navigation key, for the keys the
// keypad shares with the navigation block.
int KeypadRowOf(int virtualKey) {
    switch (virtualKey) {
    case 0x0C: return 0x65;  // Clear: keypad 5
    case 0x21: return 0x69;  // PageUp: keypad 9
    case 0x22: return 0x63;  // PageDown: keypad 3
    case 0x23: return 0x61;  // End: keypad 1
    case 0x24: return 0x67;  // Home: keypad 7
    case 0x25: return 0x64;  // Left: keypad 4
    case 0x26: return 0x68;  // Up: keypad 8
    case 0x27: return 0x66;  // Right: keypad 6
    case 0x28: return 0x62;  // Down: keypad 2
    case 0x2D: return 0x60;  // Insert: keypad 0
    case 0x2E: return 0x6E;  // Delete: keypad .
    default: return virtualKey;
    }
}

}  // namespace

KeyIdentity IdentifyKey(int virtualKey, bool extended) {
    if (virtualKey < 0 || virtualKey >= kKeyNameRows) return {};
    if (virtualKey == kVkEnter && extended) return {kKeypadEnterName, kKeypadEnterCode};
    const int row = extended ? virtualKey : KeypadRowOf(virtualKey);
    const KeyNameRow& entry = KeyNameTable()[row];
    return {entry.name, entry.keyCode};
}

void KeyRecorder::reset() {
    lastKey_ = 0;
    lastFlags_ = 0;
    firstEventSeen_ = false;
}

std::optional<KeyRecorder::Accepted> KeyRecorder::accept(const KeyTransition& transition) {
    const uint32_t flags = transition.flags & (kKeyExtended | kKeyUp);
    // A held key repeats its press; a release always differs from the press.
    if (transition.virtualKey == lastKey_ && flags == lastFlags_) return std::nullopt;
    lastKey_ = transition.virtualKey;
    lastFlags_ = flags;
    if (!firstEventSeen_) {
        firstEventSeen_ = true;
        lastTime_ = transition.time;
    }
    uint32_t delay = transition.time - lastTime_;  // wraps like the clock
    if (delay > kMaxRecordedDelayMs) delay = kMaxRecordedDelayMs;
    lastTime_ = transition.time;

    const bool down = (flags & kKeyUp) == 0;
    const KeyIdentity key = IdentifyKey(transition.virtualKey, (flags & kKeyExtended) != 0);
    if (key.keyCode == 0) return std::nullopt;
    return Accepted{EventWord::Key(key.keyCode, down), key.name, down, delay};
}

std::optional<EventWord> RecordedDelay(uint32_t delay, uint8_t delayMode, int32_t fixedDelay) {
    if ((delayMode & kDelaysRecorded) == 0 || delay == 0) return std::nullopt;
    if ((delayMode & kFixedDelay) != 0) delay = fixedDelay <= 0 ? 1u : static_cast<uint32_t>(fixedDelay);
    return EventWord::Delay(delay > static_cast<uint32_t>(kMaxDelayMs) ? kMaxDelayMs : static_cast<int>(delay));
}

int RecordingLimit(uint8_t delayMode) { return (delayMode & kDelaysRecorded) != 0 ? 124 : 125; }

}  // namespace varkel
