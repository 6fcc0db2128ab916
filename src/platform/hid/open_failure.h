// Why a device node that is listed could not be opened, in words a keyboard
// owner can act on.
#pragma once

#include <QString>

namespace varkel::hid {

enum class OpenFailure {
    PermissionDenied,  // no access: the udev rule is missing or not applied yet
    Busy,              // another program holds the device exclusively
    Gone,              // unplugged between listing and opening
    Other,
};

OpenFailure ClassifyOpenError(int error);

// One line: the reason, and for a permission failure what to do about it.
// `error` is the errno value of the failed open.
QString DescribeOpenError(int error);

}  // namespace varkel::hid
