/*
 * Starts or opens the one file a path names and reports the outcome with a sentence for the trace.
 */
#include "keys/program_launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace varkel {

LaunchOutcome launchProgram(const QString& path) {
    if (path.isEmpty()) return {LaunchResult::Empty, QStringLiteral("no program is set for this key")};
    const QFileInfo file(path);
    if (!file.exists()) return {LaunchResult::Missing, QStringLiteral("no such file: ") + path};
    // Folders can carry the execute permission too, so isFile() is what sends them on to the
    // desktop instead.
    if (file.isFile() && file.isExecutable()) {
        // Success means only that the process started; how it ends later is not seen here.
        if (QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath()))
            return {LaunchResult::Started, QStringLiteral("started ") + path};
        return {LaunchResult::Failed, QStringLiteral("could not start ") + path};
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) {
        return {LaunchResult::Opened, QStringLiteral("opened ") + path};
    }
    return {LaunchResult::Failed, QStringLiteral("no application opens ") + path};
}

}  // namespace varkel
