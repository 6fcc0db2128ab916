// The folder where virtual HID devices put their sockets:
// $XDG_RUNTIME_DIR/varkel-hid/, or /tmp/varkel-hid-<uid>/ when XDG_RUNTIME_DIR
// is unset or empty. Whoever needs it first creates it with mode 0700.
#pragma once

#include <QString>

#include <optional>

namespace varkel::hid {

// The folder's path (not created, not checked).
QString VirtualDeviceFolderPath();

// Creates the folder when missing and checks that it is safe to use: a real
// directory (not a symbolic link) owned by this user, with no access for
// group or others (under the shared /tmp anyone could have made it first). Returns the path, or nullopt with
// a readable reason in `error`.
std::optional<QString> EnsureVirtualDeviceFolder(QString* error = nullptr);

}  // namespace varkel::hid
