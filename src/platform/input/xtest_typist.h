// Typing text into whichever X11 window has the keyboard focus, through the
// XTest extension. Characters on the current layout are typed with their own
// key (with Shift where the layout needs it). A character the layout lacks
// is bound for the moment to a spare keycode (one the layout leaves empty),
// two characters per keycode, and the spare keycodes are emptied again by
// restoreMapping(), so the layout ends exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace varkel::platform {

class XTestTypist {
public:
    // The typist for `displayName` (null: the session's display); null when
    // the display does not open or has no XTest.
    static std::unique_ptr<XTestTypist> open(const char* displayName = nullptr);
    ~XTestTypist();
    XTestTypist(const XTestTypist&) = delete;
    XTestTypist& operator=(const XTestTypist&) = delete;

    // Whether some window has the keyboard focus (with the focus following
    // the pointer: whether the pointer is over a window).
    bool hasFocusedWindow() const;

    // Types `text` from its start until it is done or until a character
    // needs a spare keycode while all of them hold characters that were just
    // typed; answers how many characters were typed. The caller lets the
    // receiving programs catch up before typing the rest, because rebinding
    // a keycode too early would change characters still on their way.
    std::size_t typeSome(std::u32string_view text);

    // Empties the spare keycodes bound for typing (nothing when none is).
    void restoreMapping();
    bool mappingBound() const;
    std::size_t spareKeycodes() const;

private:
    struct State;
    explicit XTestTypist(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The X keysym of a character: Latin-1 characters are their own keysym,
// Return and Tab have their own, every other character its Unicode keysym.
// 0 for a character that cannot be typed (other control characters).
unsigned long KeysymOfCharacter(char32_t c);
// The character of a keysym, 0 when it stands for none.
char32_t CharacterOfKeysym(unsigned long keysym);

}  // namespace varkel::platform
