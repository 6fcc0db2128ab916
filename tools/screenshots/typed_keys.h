// Keys and clicks sent to the X server as the user would type and click
// them, by the keys' X names; the program reads them from its own X
// connection with the server's time stamps.
#pragma once

#include <string>
#include <vector>

namespace varkel::screenshots {

struct TimedKey {
    std::string keysym;      // an X keysym name: "a", "Shift_L", "Return"
    bool press;
    unsigned long delayMs;   // the server waits this long before the event
};

// Press and release of each character of `letters` (lower-case letters,
// digits, '/', '-', '.' and space), `gapMs` apart.
std::vector<TimedKey> KeysOfLetters(const std::string& letters, unsigned long gapMs);

// Sends the keys to the display of DISPLAY and returns once the server has
// carried them out; false when the display, XTest or a keysym is missing.
bool SendKeys(const std::vector<TimedKey>& keys);

// Moves the pointer to (x, y) on the screen and clicks the left button.
bool ClickAt(int x, int y);

}  // namespace varkel::screenshots
