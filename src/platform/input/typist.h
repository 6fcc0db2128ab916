// Typing characters into the focused window of another program. Each kind
// of session has its own way (XTest on X11, a virtual keyboard or the
// desktop portal on Wayland); the text typer drives whichever one the
// session offers through this interface.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace varkel::platform {

class Typist {
public:
    virtual ~Typist() = default;

    // Whether some window has the keyboard focus, as far as the session
    // lets a program know (true where it does not tell).
    virtual bool hasFocusedWindow() const { return true; }

    // Types `text` from its start and answers how many characters it took.
    // Fewer than all: the rest follows after untilSpareRested(). None while
    // nothing needs to rest: the typist cannot type now, failure() says why.
    virtual std::size_t typeSome(std::u32string_view text) = 0;
    virtual std::chrono::milliseconds untilSpareRested() const { return std::chrono::milliseconds(0); }
    virtual std::string failure() const = 0;

    // Puts back the keyboard mapping changed for typing (nothing when it is
    // unchanged). The caller waits untilAllSparesRested() first.
    virtual void restoreMapping() {}
    virtual std::chrono::milliseconds untilAllSparesRested() const { return std::chrono::milliseconds(0); }
    virtual bool mappingBound() const { return false; }
};

}  // namespace varkel::platform
