// What the program's tests share: a program folder made in a temporary
// folder with the factory settings and the default skin of the build.
#pragma once

#include "profiles/profile_set.h"

#include <QString>

#include <cstdlib>
#include <filesystem>

#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace varkel::testing {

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
