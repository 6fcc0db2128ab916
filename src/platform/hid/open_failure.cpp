/*
 * Turns the errno of a failed open into a category and then into one line of text for the user.
 * DescribeOpenError picks its wording from the result of ClassifyOpenError, so moving an errno to
 * another category there changes the message as well. Neither function keeps state.
 */
#include "platform/hid/open_failure.h"

#include <cerrno>
#include <cstring>

namespace varkel::hid {

OpenFailure ClassifyOpenError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return OpenFailure::PermissionDenied;
        case EBUSY:
        case ETXTBSY:
            return OpenFailure::Busy;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return OpenFailure::Gone;
        default:
            return OpenFailure::Other;
    }
}

QString DescribeOpenError(int error) {
    switch (ClassifyOpenError(error)) {
        case OpenFailure::PermissionDenied:
            return QStringLiteral(
                "permission denied: the udev rule 70-varkel.rules (installed with the program) gives the user at "
                "the seat access; after installing it run \"sudo udevadm control --reload-rules\" and plug the "
                "keyboard in again");
        case OpenFailure::Busy:
            return QStringLiteral("busy: another program holds the device");
        case OpenFailure::Gone:
            return QStringLiteral("gone: the device was unplugged");
        case OpenFailure::Other:
            break;
    }
    // EIO, for example, is in no case of the classification, so it ends here as the system's own
    // text.
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace varkel::hid
