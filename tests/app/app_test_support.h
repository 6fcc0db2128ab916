// What the program's tests share: one QApplication, waiting on a condition,
// and a program folder made in a temporary folder with the factory settings
// and the default skin of the build.
#pragma once

#include "profiles/profile_set.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../profiles/temp_folder.h"

namespace varkel::testing {

inline QApplication& WidgetApp() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down among the static
    // destructors after main() finds Qt's per-thread data already gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

inline std::filesystem::path BuiltProgramFolder() {
    const char* folder = std::getenv("VARKEL_PROGRAM_DIR");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

// A program folder of its own: factory settings, and the build's skins
// linked in (or none, for the missing-skin case).
class ProgramFolderFixture {
public:
    explicit ProgramFolderFixture(bool withSkins = true) {
        std::filesystem::copy_file(BuiltProgramFolder() / "config-set.ini", folder_.path() / "config-set.ini");
        if (withSkins) {
            std::filesystem::create_directory_symlink(BuiltProgramFolder() / "skins", folder_.path() / "skins");
        } else {
            std::filesystem::create_directory(folder_.path() / "skins");
        }
    }
    const std::filesystem::path& path() const { return folder_.path(); }
    QString withSeparator() const { return QString::fromStdString(folder_.path().string()) + QLatin1Char('/'); }

private:
    TempFolder folder_;
};

}  // namespace varkel::testing
