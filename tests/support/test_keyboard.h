// A keyboard of the tests in a sway session: a virtual keyboard with the
// "us" layout, whose keys carry the time stamps the test gives them.
// Each call returns once the compositor has taken the event.
#pragma once

#include <cstdint>
#include <string>

struct wl_display;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace varkel::testing {

class SwaySession;

class TestKeyboard {
public:
    explicit TestKeyboard(const SwaySession& session);
    ~TestKeyboard();
    TestKeyboard(const TestKeyboard&) = delete;
    TestKeyboard& operator=(const TestKeyboard&) = delete;

    bool ready() const { return keyboard_ != nullptr; }
    const std::string& error() const { return error_; }
    // The keymap it gave the seat.
    const std::string& keymap() const { return keymap_; }

    // `key` is a Linux input code (KEY_A = 30).
    void key(uint32_t key, bool pressed, uint32_t timeMs);
    void tap(uint32_t key, uint32_t timeMs);

private:
    wl_display* display_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    std::string keymap_;
    std::string error_;
};

}  // namespace varkel::testing
