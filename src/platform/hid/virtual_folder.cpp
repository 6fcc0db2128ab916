#include "platform/hid/virtual_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace varkel::hid {
namespace {

bool Fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

// The folder must be a real directory of ours, closed to others: under the
// shared /tmp anyone could have made it first, and a device socket in it
// must not be reachable by other users.
bool IsSafe(const QByteArray& path, QString* error) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return Fail(error, QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISLNK(st.st_mode)) return Fail(error, QStringLiteral("%1 is a symbolic link").arg(QString::fromLocal8Bit(path)));
    if (!S_ISDIR(st.st_mode)) return Fail(error, QStringLiteral("%1 is not a folder").arg(QString::fromLocal8Bit(path)));
    if (st.st_uid != ::getuid())
        return Fail(error, QStringLiteral("%1 belongs to another user").arg(QString::fromLocal8Bit(path)));
    if ((st.st_mode & 077) != 0)
        return Fail(error, QStringLiteral("%1 is open to other users").arg(QString::fromLocal8Bit(path)));
    return true;
}

bool UsesRuntimeDir() {
    return !qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty();
}

}  // namespace

QString VirtualDeviceFolderPath() {
    if (UsesRuntimeDir()) return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/varkel-hid");
    return QStringLiteral("/tmp/varkel-hid-%1").arg(::getuid());
}

std::optional<QString> EnsureVirtualDeviceFolder(QString* error) {
    const QString path = VirtualDeviceFolderPath();
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        Fail(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return std::nullopt;
    }
    if (!IsSafe(native, error)) return std::nullopt;
    return path;
}

}  // namespace varkel::hid
