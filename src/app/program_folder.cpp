#include "app/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace varkel::app {

QString ProgramFolder() {
    QString folder;
    if (QCoreApplication::instance()) {
        folder = QCoreApplication::applicationDirPath();
    } else {
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        folder = folder.isEmpty() ? QDir::currentPath() : QFileInfo(folder).absolutePath();
    }
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

std::filesystem::path ProgramFolderPath() { return std::filesystem::path(ProgramFolder().toStdString()); }

}  // namespace varkel::app
