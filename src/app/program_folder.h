// The program's folders in the forms the windows use.
#pragma once

#include <QString>

#include <filesystem>

namespace varkel::app {

// A folder as text with a trailing separator.
QString FolderText(const std::filesystem::path& folder);

// The skin folder inside the folder of the program's read-only files, given
// with its trailing separator.
inline QString SkinFolderOf(const QString& filesFolder) { return filesFolder + QStringLiteral("skins/"); }

}  // namespace varkel::app
