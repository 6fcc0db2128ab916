#include "app/program_start.h"

#include "app/main_window.h"
#include "app/program_core.h"
#include "skin/skin_page.h"

namespace varkel::app {

void WireProgram(ProgramCore& core, MainWindow& window, const WiringOptions& options) {
    SetSkinDisplaySession(core.session);
    core.connectKeyboard(options.settleMs);
    if (options.firstShow) window.setFirstShow(*options.firstShow);
    if (options.minimiseOffered) window.setMinimiseOffered(*options.minimiseOffered);
    window.startTray(options.trayAvailable);
    if (options.gameProfiles) core.startGameProfiles();
}

void GoLive(ProgramCore& core, MainWindow& window, bool showAtStart) {
    window.setReady(true);
    core.link.setReady(true);
    // The window comes first, with the profiles from the files, so that
    // reading the keyboard does not hold back its first frame; the
    // keyboard's own values show once they are read.
    if (showAtStart) window.showAtStart();
    core.devices->enumerateNow();
}

}  // namespace varkel::app
