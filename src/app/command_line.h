// The program's command line: it looks at its arguments only when there is
// exactly one, and compares it exactly (case matters).
#pragma once

#include <QStringList>

namespace varkel::app {

struct StartOptions {
    bool destroy = false;    // "Destroy": make a running instance quit, start nothing
    bool firstShow = true;   // cleared by "Hide": stay in the tray when the keyboard is found
};

// `arguments` without the program name.
StartOptions ParseCommandLine(const QStringList& arguments);

}  // namespace varkel::app
