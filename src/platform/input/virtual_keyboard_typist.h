// Typing on Wayland compositors that offer virtual keyboards
// (zwp_virtual_keyboard_manager_v1: sway and other wlroots compositors).
// The typist has a connection of its own to the compositor and one virtual
// keyboard on the first seat, made when the typist opens (with the seat's
// keymap, or the default layout on a seat with no keyboard yet). For a text it uploads a keymap holding the
// text's characters, one key each, and taps those keys; afterwards it
// uploads the seat's own keymap again, so every program ends with the keymap
// it had. The seat's keymap is the one the compositor last sent to the
// typist's own wl_keyboard that was not one of the typist's.
//
// Unlike X11, a program reads a keymap and the keys that follow it in the
// order the compositor sent them, so nothing has to rest between texts.
#pragma once

#include <memory>
#include <string>

#include "platform/input/typist.h"

namespace varkel::platform {

class VirtualKeyboardTypist : public Typist {
public:
    // The typist of the compositor named by `displayName` (null: the
    // session's); null when there is none or it offers no virtual keyboard,
    // with the reason in `why`.
    static std::unique_ptr<VirtualKeyboardTypist> open(std::string& why, const char* displayName = nullptr);
    ~VirtualKeyboardTypist() override;
    VirtualKeyboardTypist(const VirtualKeyboardTypist&) = delete;
    VirtualKeyboardTypist& operator=(const VirtualKeyboardTypist&) = delete;

    std::size_t typeSome(std::u32string_view text) override;
    std::string failure() const override;
    void restoreMapping() override;
    bool mappingBound() const override;

    // The seat's keymap as last received; empty while the seat has no
    // keyboard (the typist then restores the default keymap).
    const std::string& seatKeymap() const;
    // Reads and handles whatever the compositor has sent.
    void dispatch();

private:
    struct State;
    explicit VirtualKeyboardTypist(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace varkel::platform
