// The one Qt application object of a test program, and waiting on a
// condition while its event loop runs.
#pragma once

#include <functional>

class QCoreApplication;
class QGuiApplication;
class QApplication;

namespace varkel::testing {

// Each makes the application on first use and never destroys it: an
// application torn down among the static destructors after main() finds
// Qt's per-thread data already gone. A program uses one kind; asking for a
// richer kind after a plainer one exists is a fault of the test and aborts.
QCoreApplication& CoreApp();
QGuiApplication& GuiApp();
QApplication& WidgetApp();

// Runs the event loop until `done` holds or `timeoutMs` passed; returns
// whether `done` held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace varkel::testing
