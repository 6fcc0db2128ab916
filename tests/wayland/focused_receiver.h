// The tests' receiving window (wayland-text-receiver) in a sway session,
// focused, after the test's keyboard has typed "q" into it: the seat has a
// keymap, and the window writes down the text, keymaps and key repeat it
// receives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/qt_app.h"
#include "support/sway_session.h"
#include "support/temp_folder.h"
#include "support/test_keyboard.h"

namespace varkel::testing {

constexpr uint32_t kKeyQ = 16;

struct FocusedReceiver {
    explicit FocusedReceiver(const SwaySession& sway) : folder(sway.homeFolder() + "/receiver"), keyboard(sway) {
        std::filesystem::create_directories(folder);
        sway.handOver(folder.string());
        program = sway.start({VARKEL_TEXT_RECEIVER, folder.string()}, {}, sway.homeFolder() + "/receiver.log");
    }
    bool ready() {
        if (!program.started() || !keyboard.ready()) return false;
        if (!WaitFor([&] { return std::filesystem::exists(folder / "focused"); }, 10000)) return false;
        keyboard.tap(kKeyQ, 1);
        return WaitFor([&] { return text() == "q"; });
    }
    std::string text() const { return ReadText(folder / "text"); }
    std::string lastKeymap() const { return ReadText(folder / "keymap-last"); }
    // "rate delay": the last key repeat the window was told.
    std::string repeat() const { return ReadText(folder / "repeat"); }

    std::filesystem::path folder;
    TestKeyboard keyboard;
    SessionProgram program;
};

}  // namespace varkel::testing
