/*
 * Compiles an XKB layout to keymap text and puts such text into a memory file whose descriptor can
 * be passed to another process. Failures come back as an empty string or -1.
 */
#include "platform/input/keymap_file.h"

#include <xkbcommon/xkbcommon.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace varkel::platform {

std::string LayoutKeymapText(const std::string& layout) {
    std::string text;
    // A named layout is that layout whatever the environment says.
    xkb_context* context =
        xkb_context_new(layout.empty() ? XKB_CONTEXT_NO_FLAGS : XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) return text;
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), "", ""};
    if (xkb_keymap* keymap =
            xkb_keymap_new_from_names(context, layout.empty() ? nullptr : &names, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        if (char* s = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1)) {
            text = s;
            std::free(s);
        }
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return text;
}

int SealedKeymapFile(const std::string& text) {
    const int fd = memfd_create("varkel-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // The terminating zero is written too, so a receiver must be told text.size() + 1.
    const std::size_t size = text.size() + 1;
    std::size_t written = 0;
    // write() may take only part of the text, so the loop goes on from where it stopped.
    while (written < size) {
        const ssize_t n = write(fd, text.c_str() + written, size - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    // Must follow the last write, since F_SEAL_WRITE forbids further ones; F_SEAL_SEAL then fixes
    // the set of seals.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

}  // namespace varkel::platform
