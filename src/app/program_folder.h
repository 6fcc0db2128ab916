// The program folder: the folder of the running executable. Every file the
// program reads or writes is named relative to it, so a build folder or an
// unpacked copy is a complete, portable program. An installed layout would
// hang off this one lookup.
#pragma once

#include <QString>

#include <filesystem>

namespace varkel::app {

// The executable's folder with a trailing separator. Needs the application
// object; before it exists (or without one) the folder of /proc/self/exe.
QString ProgramFolder();
std::filesystem::path ProgramFolderPath();

// The skin folder inside a program folder given with its trailing separator.
inline QString SkinFolderOf(const QString& programFolder) { return programFolder + QStringLiteral("skins/"); }

}  // namespace varkel::app
