/*
 * Turns a folder path into text to which file names can be appended.
 */
#include "app/program_folder.h"

namespace varkel::app {

QString FolderText(const std::filesystem::path& folder) {
    QString text = QString::fromStdString(folder.string());
    if (!text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
    return text;
}

}  // namespace varkel::app
