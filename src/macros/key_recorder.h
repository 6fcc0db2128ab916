// What a recording makes of key transitions: the key-name row of a key, the
// dropping of automatic repeats, the delay since the previous key and the
// rows a recording adds. Plain model; the macro window feeds it the keys it
// takes from the interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "macros/event_word.h"

namespace varkel {

// Flags of a key transition.
constexpr uint32_t kKeyExtended = 0x01;
constexpr uint32_t kKeyUp = 0x80;

// The longest delay a recording stores between two keys.
constexpr uint32_t kMaxRecordedDelayMs = 5000;

struct KeyTransition {
    int virtualKey = 0;  // Windows virtual-key code, 0..255
    uint32_t flags = 0;  // kKeyExtended, kKeyUp
    uint32_t time = 0;   // milliseconds of a clock that wraps at 2^32
};

// The key-name row of a key: the row of its virtual key, except that the
// navigation keys and Clear reported without the extended flag are the keypad
// keys of the same position, and Enter with the extended flag is the keypad
// Enter. So a keypad key is the same key with NumLock on or off.
struct KeyIdentity {
    std::string_view name;
    uint16_t keyCode = 0;  // 0: the key cannot be recorded
};
KeyIdentity IdentifyKey(int virtualKey, bool extended);

class KeyRecorder {
public:
    // Forgets the previous key, so the next transition is taken and has no
    // delay before it.
    void reset();

    struct Accepted {
        EventWord word;
        std::string_view name;
        bool down = false;
        uint32_t delay = 0;  // since the previous accepted transition, at most 5000
    };
    // nullopt for an automatic repeat (the same key and flags as the previous
    // transition) and for a key without a code.
    std::optional<Accepted> accept(const KeyTransition& transition);

private:
    int lastKey_ = 0;
    uint32_t lastFlags_ = 0;
    uint32_t lastTime_ = 0;
    bool firstEventSeen_ = false;
};

// The delay row a recording puts before a key row: none when delays are not
// recorded or the gap is 0; the fixed delay (1 when it is not positive) in
// place of the gap in fixed-delay mode.
std::optional<EventWord> RecordedDelay(uint32_t delay, uint8_t delayMode, int32_t fixedDelay);

// The number of event rows at which a recording stops: 124 when delays are
// recorded (a key can add two rows), else 125.
int RecordingLimit(uint8_t delayMode);

}  // namespace varkel
