#include "profiles/profile_files.h"

#include <cstring>
#include <string>
#include <system_error>

#include "profiles/atomic_file.h"
#include "profiles/background_file_writer.h"

namespace varkel {

namespace {

bool WriteRecord(ProfileRecord record, const std::filesystem::path& path) {
    record.checksum.set(RecordChecksum(record));
    return WriteFileAtomically(path, std::span<const uint8_t>(record.bytes(), sizeof(ProfileRecord)));
}

}  // namespace

std::filesystem::path ProfileFilePath(const std::filesystem::path& programFolder, int index) {
    return programFolder / "config" / ("Default" + std::to_string(index + 1) + ".pro");
}

std::optional<ProfileRecord> ParseProfileFile(std::span<const uint8_t> bytes) {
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

void LoadProfiles(ProfileSet& set, const std::filesystem::path& programFolder, int index) {
    if (index >= kProfileCount) return;
    for (int i = 0; i < kProfileCount; ++i) {
        if (index >= 0 && index != i) continue;
        if (auto record = ReadProfileFile(ProfileFilePath(programFolder, i))) {
            set.LoadRecord(i, *record);
        } else {
            ProfileRecord factory;
            ResetRecord(factory, i);
            set.LoadRecord(i, factory);
            SaveProfiles(set, programFolder, i);
        }
    }
    set.FollowLoadedCurrent();
}

bool SaveProfiles(ProfileSet& set, const std::filesystem::path& programFolder, int index) {
    if (index >= kProfileCount) return true;
    std::error_code ignored;
    std::filesystem::create_directories(programFolder / "config", ignored);
    bool allWritten = true;
    for (int i = 0; i < kProfileCount; ++i) {
        if (index >= 0 && index != i) continue;
        if (!WriteRecord(set.stored(i), ProfileFilePath(programFolder, i))) allWritten = false;
    }
    set.RefreshActionTexts();
    return allWritten;
}

void QueueProfileSaves(ProfileSet& set, const std::filesystem::path& programFolder, int index,
                       BackgroundFileWriter& writer) {
    if (index >= kProfileCount) return;
    std::error_code ignored;
    std::filesystem::create_directories(programFolder / "config", ignored);
    for (int i = 0; i < kProfileCount; ++i) {
        if (index >= 0 && index != i) continue;
        ProfileRecord record = set.stored(i);
        record.checksum.set(RecordChecksum(record));
        writer.write(ProfileFilePath(programFolder, i),
                     std::vector<uint8_t>(record.bytes(), record.bytes() + sizeof(ProfileRecord)));
    }
    set.RefreshActionTexts();
}

bool ExportProfile(ProfileSet& set, const std::filesystem::path& path) {
    return WriteRecord(set.edited(), path);
}

bool ImportProfile(ProfileSet& set, const std::filesystem::path& path) {
    auto record = ReadProfileFile(path);
    if (!record) return false;
    set.ImportIntoEdited(*record);
    return true;
}

}  // namespace varkel
