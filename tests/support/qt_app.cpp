/*
 * Makes the Qt application object on first request, hands the same one back afterwards, and pumps
 * its event loop while a test waits for a condition.
 */
#include "support/qt_app.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <cstdlib>

namespace varkel::testing {
namespace {

template <typename App>
App& MakeOrGet() {
    // The application keeps references to these for its whole life.
    static int argc = 1;
    static char name[] = "varkel-test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        // qobject_cast also accepts a subclass, so CoreApp() is satisfied by an existing
        // QApplication.
        if (auto* app = qobject_cast<App*>(existing)) return *app;
        std::fprintf(stderr, "the test program already made a plainer application object\n");
        std::abort();
    }
    return *new App(argc, argv);
}

}  // namespace

QCoreApplication& CoreApp() { return MakeOrGet<QCoreApplication>(); }
QGuiApplication& GuiApp() { return MakeOrGet<QGuiApplication>(); }
QApplication& WidgetApp() { return MakeOrGet<QApplication>(); }

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    CoreApp();
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // Waiting at most 10 ms per pass lets `done` be polled even when no event arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

}  // namespace varkel::testing
