/*
 * Turns a 16-bit event word into the caption and picture of a list row, taking key names from the
 * key-name table and button names from a switch on the mask.
 */
#include "macros/event_word.h"

#include "macros/key_name_table.h"

namespace varkel {

namespace {

// The mask must equal one button exactly: 1 gives "Left", but 3 (left and right together) gives
// nullopt.
std::optional<std::string_view> MouseButtonName(uint16_t mask) {
    switch (mask) {
        case kMouseLeft: return "Left";
        case kMouseRight: return "Right";
        case kMouseMiddle: return "Middle";
        case kMouseBackward: return "Backward";
        case kMouseForward: return "Forward";
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<EventRow> DescribeEvent(EventWord word) {
    // Delays go first because their bits 13-12 belong to the time, not to a class: 0xC00A gives
    // "10 ms".
    if (word.isDelay()) return EventRow{std::to_string(word.delayMs()) + " ms", EventImage::Delay};
    if (!word.isPressOrRelease()) return std::nullopt;

    // Only the picture depends on this: 0x2001 and 0x6001 both read "Left", as press and release.
    const bool press = word.kind() == EventKind::Press;
    switch (word.keyClass()) {
        case EventClass::Keyboard:
        case EventClass::Consumer:
            if (const auto name = KeyNameOfCode(word.keyCode()))
                return EventRow{std::string(*name), press ? EventImage::KeyPress : EventImage::KeyRelease};
            return std::nullopt;
        case EventClass::Mouse:
            if (const auto name = MouseButtonName(word.key()))
                return EventRow{std::string(*name), press ? EventImage::MousePress : EventImage::MouseRelease};
            return std::nullopt;
        case EventClass::Reserved:
            break;
    }
    return std::nullopt;
}

}  // namespace varkel
