#include "profiles/profile_files.h"

#include <cstring>
#include <string>
#include <system_error>

#include "profiles/atomic_file.h"

namespace varkel {

std::filesystem::path ProfileFilePath(const std::filesystem::path& programFolder, int index) {
    return programFolder / "config" / ("Default" + std::to_string(index + 1) + ".pro");
}

std::filesystem::path MacroFilePath(const std::filesystem::path& programFolder) {
    return programFolder / "config" / "macro.qrx";
}

std::optional<ProfileRecord> ParseProfileFile(std::span<const uint8_t> bytes) {
    // The length test has to come first, because the copy takes a fixed 13204 bytes from the span.
    if (bytes.size() != sizeof(ProfileRecord)) return std::nullopt;
    ProfileRecord record;
    std::memcpy(record.bytes(), bytes.data(), sizeof(ProfileRecord));
    if (RecordChecksum(record) != record.checksum.get()) return std::nullopt;
    return record;
}

ProfileFileCheck CheckProfileFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return {ProfileFileProblem::Unreadable, error, 0};
    if (!std::filesystem::is_regular_file(status)) return {ProfileFileProblem::NotAPlainFile, {}, 0};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return {ProfileFileProblem::Unreadable, error, 0};
    if (size != sizeof(ProfileRecord)) return {ProfileFileProblem::WrongSize, {}, size};
    return {};
}

std::optional<ProfileRecord> ReadProfileFile(const std::filesystem::path& path) {
    // Only plain files: reading a pipe or a device could block for ever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    // Anything longer than one record is invalid, so there is no need to read
    // more than one byte past it.
    const auto bytes = ReadWholeFile(path, sizeof(ProfileRecord));
    if (!bytes) return std::nullopt;
    return ParseProfileFile(*bytes);
}

}  // namespace varkel
