/*
 * Replaces a file by way of a temporary one beside it, and reads a file into memory up to a size
 * limit. A write sets the permissions, fills, flushes and closes the temporary file, then renames
 * it and flushes the folder. Any failure up to the rename removes the temporary file and leaves
 * the target as it was.
 */
#include "profiles/atomic_file.h"

#include "profiles/fresh_pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace varkel {

namespace {

bool WriteAll(int fd, const uint8_t* data, std::size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(fd, data, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write() may take fewer bytes than asked, so the loop goes on with the rest.
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

// Flushes the folder entry, so that the rename itself outlasts a power cut. Failures are ignored,
// as the new content is already in place. A bare file name has an empty parent path, hence ".".
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::error_code* error) {
    const auto fail = [error](int code) {
        if (error) *error = std::error_code(code, std::generic_category());
        return false;
    };
    const std::filesystem::path folder = path.parent_path();
    // In the target's folder, because rename() cannot cross file systems. mkstemp() replaces the
    // six X's in place.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(errno);

    // Keep the permissions of the file being replaced; new files get the
    // usual 0666 less the umask rather than mkstemp's 0600.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    int code = 0;
    // Flushed before the rename, or a crash could leave the new name on incomplete data. The first
    // error is the one reported.
    if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temp.c_str());
        return fail(code);
    }
    SyncFolder(folder);
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::error_code* error) {
    return WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> data;
    // Room for the whole file at once, so that a large picture is not
    // copied again each time the vector grows.
    struct stat info {};
    // The size is only a hint for reserving; the loop enforces the limit, since a file can grow
    // while it is read.
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && static_cast<std::size_t>(info.st_size) <= limit) {
        data.reserve(static_cast<std::size_t>(info.st_size));
        PrefaultPages(data.data(), data.capacity());
    }
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (data.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return std::nullopt;
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

}  // namespace varkel
