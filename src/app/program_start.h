// The start-up's wiring after the main window is built, in the order the
// program runs it: the connection to the keyboard, the tray, the game
// profiles, then ready, the first show and the keyboards already plugged
// in. The program, the program rig of the tests, the benches and the
// screenshot tool all start through here, so that what they run is what the
// program runs.
#pragma once

#include <optional>

namespace varkel::app {

struct ProgramCore;
class MainWindow;

struct WiringOptions {
    bool trayAvailable = true;
    // False: started with "Hide". Whether the desktop offers a minimised
    // state. Unset, each stays as the window has it.
    std::optional<bool> firstShow;
    std::optional<bool> minimiseOffered;
    int settleMs = 100;  // the pause after a keyboard is opened
    bool gameProfiles = true;
};

// The connection, the tray and the game profiles; nothing runs yet.
void WireProgram(ProgramCore& core, MainWindow& window, const WiringOptions& options);

// The program is ready: input reports are taken, the window shows at start
// when it has to (`showAtStart`), and a keyboard already plugged in is
// connected from here.
void GoLive(ProgramCore& core, MainWindow& window, bool showAtStart);

}  // namespace varkel::app
