// Process start: settings, the single-instance check, profiles and macros,
// the main window and tray, then the connection to the keyboard.
#pragma once

#include <QString>

namespace varkel::app {

class KeyboardService;
class MainWindow;

inline constexpr char kNoSkinFilesMessage[] = "No Skin Files!!";

// The window opens when a client asks (it follows what the service changes
// through the profile commands' own signals); the user's input in the
// window is watched for changes to tell.
void ConnectServiceToWindow(KeyboardService& service, MainWindow& window);

// Runs the program on an existing QApplication until it ends; returns the
// exit code.
int RunProgram();

}  // namespace varkel::app
