#include "app/program_folder.h"

#include "platform/folder/program_folder.h"

namespace varkel::app {

QString ProgramFolder() {
    QString folder = QString::fromStdString(platform::ExecutableFolder().string());
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

std::filesystem::path ProgramFolderPath() { return platform::ExecutableFolder(); }

}  // namespace varkel::app
