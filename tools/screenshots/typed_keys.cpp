/*
 * Turns text into timed key events and sends them, or a click, to the X server through a
 * connection opened for that one call.
 */
#include "typed_keys.h"

#include "support/x_input.h"

namespace varkel::screenshots {

std::vector<TimedKey> KeysOfLetters(const std::string& letters, unsigned long gapMs) {
    std::vector<TimedKey> keys;
    for (char letter : letters) {
        std::string name(1, letter);
        if (letter == '/') name = "slash";
        if (letter == '-') name = "minus";
        if (letter == '.') name = "period";
        if (letter == ' ') name = "space";
        // The gap goes before the press and again before the release, so two letters at 40 ms make
        // four events spread over 160 ms.
        keys.push_back({name, true, gapMs});
        keys.push_back({name, false, gapMs});
    }
    return keys;
}

bool SendKeys(const std::vector<TimedKey>& keys) {
    testing::XInput input;
    if (!input.connected()) return false;
    std::vector<testing::InjectedKey> injected;
    // Names are all looked up before anything is injected, so an unknown keysym sends no key at
    // all.
    for (const TimedKey& key : keys) {
        const unsigned long keysym = testing::KeysymOf(key.keysym);
        if (keysym == 0) return false;
        injected.push_back({keysym, key.press, key.delayMs});
    }
    if (!input.inject(injected)) return false;
    input.sync();
    return true;
}

bool ClickAt(int x, int y) {
    testing::XInput input;
    if (!input.connected()) return false;
    input.click(x, y, 30, 60);
    return true;
}

}  // namespace varkel::screenshots
