// The 16-bit event word of a macro: a press or release of a keyboard key,
// consumer key or mouse button, or a delay. The same words travel unchanged
// in the macro file, the profile and the keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varkel {

// Bits 15-14 of the word.
enum class EventKind : uint8_t { Press = 0, Release = 1, Reserved = 2, Delay = 3 };
// Bits 13-12 of a press or release.
enum class EventClass : uint8_t { Keyboard = 0, Consumer = 1, Mouse = 2, Reserved = 3 };

// Mouse button masks of the mouse class.
enum MouseButton : uint16_t {
    kMouseLeft = 1,
    kMouseRight = 2,
    kMouseMiddle = 4,
    kMouseBackward = 8,
    kMouseForward = 16,
};

constexpr int kMaxDelayMs = 0x3FFF;  // 16383, the largest delay a word holds

struct EventWord {
    uint16_t value = 0;

    constexpr EventKind kind() const { return static_cast<EventKind>(value >> 14); }
    constexpr EventClass keyClass() const { return static_cast<EventClass>((value >> 12) & 3); }
    // Bits 11-0: HID usage or mouse button mask.
    constexpr uint16_t key() const { return value & 0x0FFF; }
    // Bits 13-0 of a delay word.
    constexpr int delayMs() const { return value & 0x3FFF; }
    constexpr bool isDelay() const { return kind() == EventKind::Delay; }
    constexpr bool isPressOrRelease() const {
        return kind() == EventKind::Press || kind() == EventKind::Release;
    }
    // The key as the key-name table spells it: a keyboard usage, or 0x8000
    // plus a consumer usage. 0 for words of other classes and kinds.
    constexpr uint16_t keyCode() const {
        if (!isPressOrRelease()) return 0;
        if (keyClass() == EventClass::Keyboard) return key();
        if (keyClass() == EventClass::Consumer) return static_cast<uint16_t>(0x8000 | key());
        return 0;
    }

    // A delay of `ms` milliseconds, kept to 0..16383.
    static constexpr EventWord Delay(int ms) {
        const int kept = ms < 0 ? 0 : (ms > kMaxDelayMs ? kMaxDelayMs : ms);
        return EventWord{static_cast<uint16_t>(0xC000 | kept)};
    }
    // A press or release of the key with key-name table code `keyCode`.
    static constexpr EventWord Key(uint16_t keyCode, bool press) {
        uint16_t v = keyCode & 0x0FFF;
        if (keyCode & 0x8000) v |= 0x1000;
        if (!press) v |= 0x4000;
        return EventWord{v};
    }
    // A press or release of the mouse buttons of `mask`.
    static constexpr EventWord Mouse(uint16_t mask, bool press) {
        return EventWord{static_cast<uint16_t>(0x2000 | (mask & 0x0FFF) | (press ? 0 : 0x4000))};
    }

    friend constexpr bool operator==(EventWord, EventWord) = default;
};

// The picture an event row shows in the macro editor's event list.
enum class EventImage : uint8_t { KeyPress = 0, KeyRelease = 1, Delay = 2, MousePress = 3, MouseRelease = 4 };

// An event as the editor lists it: caption and picture. Press and release
// share the caption; the picture tells them apart.
struct EventRow {
    std::string caption;  // key name, mouse button name or "<n> ms"
    EventImage image;
};

// How an event word is shown, or nullopt for a word the editor drops:
// the reserved kind, the reserved class, a key no key-name row carries and
// a mouse mask other than a single known button.
std::optional<EventRow> DescribeEvent(EventWord word);

}  // namespace varkel
