// Process start: settings, the single-instance check, profiles and macros,
// the main window and tray, then the connection to the keyboard.
#pragma once

#include <QString>

namespace varkel::app {

inline constexpr char kNoSkinFilesMessage[] = "No Skin Files!!";

// Runs the program on an existing QApplication until it ends; returns the
// exit code.
int RunProgram();

}  // namespace varkel::app
