// The program folder in the forms the windows use.
#pragma once

#include <QString>

#include <filesystem>

namespace varkel::app {

// The executable's folder, as text with a trailing separator and as a path.
QString ProgramFolder();
std::filesystem::path ProgramFolderPath();

// The skin folder inside a program folder given with its trailing separator.
inline QString SkinFolderOf(const QString& programFolder) { return programFolder + QStringLiteral("skins/"); }

}  // namespace varkel::app
