// Typing text into whichever X11 window has the keyboard focus, through the
// XTest extension. Characters on the current layout are typed with their own
// key (with Shift where the layout needs it). A character the layout lacks
// is bound for the moment to a spare keycode (one the layout leaves empty),
// two characters per keycode, and the spare keycodes are emptied again by
// restoreMapping(), so the layout ends exactly as it was.
//
// A receiving program turns a key event into a character with the mapping
// it holds when it reads the event, not the one of the moment the key was
// typed; Xlib programs even take a new mapping as soon as its notice has
// arrived, ahead of key events still queued. No reply of the X server tells
// when another program has read its events, so a keycode is given a new
// character only once it has rested since its last key, for reuseDelay or
// longer when the server was slow to take the keys: the least recently used
// spare keycode is always the one bound next, and its key events were
// flushed through the server (XSync) before the clock for that rest started.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input/character_keysym.h"
#include "platform/input/typist.h"

namespace varkel::platform {

class XTestTypist : public Typist {
public:
    // The typist for `displayName` (null: the session's display); null when
    // the display does not open or has no XTest.
    static std::unique_ptr<XTestTypist> open(const char* displayName = nullptr);
    ~XTestTypist() override;
    XTestTypist(const XTestTypist&) = delete;
    XTestTypist& operator=(const XTestTypist&) = delete;

    // Whether some window has the keyboard focus (with the focus following
    // the pointer: whether the pointer is over a window).
    bool hasFocusedWindow() const override;

    // How long a spare keycode rests at least after its last key before it
    // is bound to another character or emptied.
    std::chrono::milliseconds reuseDelay{100};

    // Types `text` from its start until it is done or until a character
    // needs a spare keycode while none has rested long enough; answers how
    // many characters were typed. The caller types the rest after
    // untilSpareRested().
    std::size_t typeSome(std::u32string_view text) override;
    // How long until the least recently used spare keycode has rested
    // (zero when it has).
    std::chrono::milliseconds untilSpareRested() const override;

    // Empties the spare keycodes bound for typing (nothing when none is).
    // The caller waits untilAllSparesRested() first.
    void restoreMapping() override;
    std::chrono::milliseconds untilAllSparesRested() const override;
    bool mappingBound() const override;
    std::string failure() const override { return "the keyboard mapping cannot be read"; }
    std::size_t spareKeycodes() const;

private:
    struct State;
    explicit XTestTypist(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace varkel::platform
