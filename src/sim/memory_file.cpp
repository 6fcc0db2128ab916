/*
 * Stores one DeviceImage in a file of fixed size and reads it back. The file holds the tag, the
 * raw bytes of the image, and a 16-bit sum over the image alone, low byte first. Loading checks
 * size, tag and sum in that order before anything is copied into a DeviceImage, and saving builds
 * the whole buffer in memory before handing it to WriteFileAtomically.
 */
#include "sim/memory_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "profiles/atomic_file.h"

namespace varkel::sim {

namespace {

constexpr char kTag[8] = {'V', 'K', 'S', 'I', 'M', 'E', 'M', '1'};
constexpr std::size_t kFileSize = sizeof kTag + sizeof(DeviceImage) + 2;

// An unset variable and an empty one both give an empty path, so callers test only empty().
std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path DefaultMemoryFilePath(const std::string& name) {
    std::filesystem::path base = FromEnvironment("XDG_STATE_HOME");
    if (base.empty() || !base.is_absolute()) {
        const std::filesystem::path home = FromEnvironment("HOME");
        if (home.empty()) return {};
        base = home / ".local" / "state";
    }
    return base / "varkel-sim" / (name + ".mem");
}

std::optional<DeviceImage> LoadMemoryFile(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path, kFileSize);
    // The size test has to come before memcmp, which reads eight bytes whatever the vector holds.
    if (!bytes || bytes->size() != kFileSize || std::memcmp(bytes->data(), kTag, sizeof kTag) != 0)
        return std::nullopt;
    const uint8_t* image = bytes->data() + sizeof kTag;
    const uint16_t stored = static_cast<uint16_t>(image[sizeof(DeviceImage)] | (image[sizeof(DeviceImage) + 1] << 8));
    if (stored != Checksum16(image, sizeof(DeviceImage))) return std::nullopt;
    DeviceImage out;
    std::memcpy(&out, image, sizeof out);
    return out;
}

bool SaveMemoryFile(const std::filesystem::path& path, const DeviceImage& image) {
    std::error_code ec;
    const auto folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return false;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    }
    std::vector<uint8_t> bytes(kFileSize);
    std::memcpy(bytes.data(), kTag, sizeof kTag);
    // The struct is written as it lies in memory, so a change to DeviceImage's layout also changes
    // the file format.
    std::memcpy(bytes.data() + sizeof kTag, &image, sizeof image);
    const uint16_t sum = Checksum16(reinterpret_cast<const uint8_t*>(&image), sizeof image);
    bytes[kFileSize - 2] = static_cast<uint8_t>(sum);
    bytes[kFileSize - 1] = static_cast<uint8_t>(sum >> 8);
    return WriteFileAtomically(path, bytes);
}

}  // namespace varkel::sim
