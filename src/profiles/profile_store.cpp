/*
 * Turns profile records and settings keys into whole-file byte vectors and queues them on writer_,
 * and reads ask that writer for unsaved bytes before going to disk. A settings change reads the
 * whole text, sets one key and queues the whole text again, while the start-up loads empty the
 * queue and let the free settings functions work on the disk directly. Loading can itself save,
 * since a profile file that does not parse is replaced by factory contents.
 */
#include "profiles/profile_store.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "profiles/atomic_file.h"
#include "profiles/profile_files.h"

namespace varkel {

namespace {
// Anything longer than this is no settings file of ours.
constexpr std::size_t kMaxSettingsBytes = 1u << 20;

// Takes the record by value, so setting the checksum leaves the caller's record as it was.
std::vector<uint8_t> RecordBytes(ProfileRecord record) {
    record.checksum.set(RecordChecksum(record));
    return {record.bytes(), record.bytes() + sizeof(ProfileRecord)};
}
}  // namespace

ProfileStore::ProfileStore(std::filesystem::path folder, ProfileSet& profiles, std::filesystem::path factoryFolder)
    : folder_(std::move(folder)), factoryFolder_(std::move(factoryFolder)), profiles_(profiles) {}

ProfileStore::~ProfileStore() { writer_.flush(); }

std::filesystem::path ProfileStore::profileFilePath(int index) const { return ProfileFilePath(folder_, index); }
std::filesystem::path ProfileStore::macroFilePath() const { return MacroFilePath(folder_); }
std::filesystem::path ProfileStore::settingsFilePath() const { return folder_ / kSettingsFileName; }

std::optional<std::vector<uint8_t>> ProfileStore::readFile(const std::filesystem::path& path,
                                                           std::size_t limit) const {
    // Bytes still queued come back whole; the limit applies only to the read from disk.
    if (auto bytes = writer_.pending(path)) return bytes;
    // Only plain files: reading a pipe or a device could block for ever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return ReadWholeFile(path, limit);
}

void ProfileStore::writeFile(const std::filesystem::path& path, std::vector<uint8_t> bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    writer_.write(path, std::move(bytes));
}

void ProfileStore::LoadProfiles(int index) {
    if (index >= kProfileCount) return;
    for (int i = 0; i < kProfileCount; ++i) {
        // Any negative index means all profiles here, not just -1; index 2 skips 0, 1, 3 and 4.
        if (index >= 0 && index != i) continue;
        // One byte past a record is enough to tell a long file.
        const auto bytes = readFile(profileFilePath(i), sizeof(ProfileRecord) + 1);
        const auto record = bytes ? ParseProfileFile(*bytes) : std::nullopt;
        // Whatever the user changed in memory goes with the old record.
        if (record) {
            profiles_.LoadRecord(i, *record);
        } else {
            ProfileRecord factory;
            ResetRecord(factory, i);
            profiles_.LoadRecord(i, factory);
            // Must follow LoadRecord, because SaveProfiles writes what profiles_ has stored, not
            // the local record. It also runs the change handler: with files 1 and 3 missing, a
            // full load calls it three times, the first two before the later profiles are loaded.
            SaveProfiles(i);
        }
    }
    profiles_.FollowLoadedCurrent();
    if (profilesChanged_) profilesChanged_();
}

void ProfileStore::SaveProfiles(int index) {
    if (index >= kProfileCount) return;
    // Queued together: a folder that takes none of them is said once.
    writer_.holdFailures();
    for (int i = 0; i < kProfileCount; ++i) {
        if (index >= 0 && index != i) continue;
        writeFile(profileFilePath(i), RecordBytes(profiles_.stored(i)));
    }
    writer_.releaseFailures();
    // Runs once the saves are queued, not once they are on disk; a handler that reads through
    // readFile still gets the new bytes.
    if (profilesChanged_) profilesChanged_();
}

void ProfileStore::ExportProfile(const std::filesystem::path& path) {
    // Goes straight to the writer rather than through writeFile, so a missing target folder is not
    // created.
    writer_.write(path, RecordBytes(profiles_.edited()), false);
}

ProfileFileCheck ProfileStore::ImportProfile(const std::filesystem::path& path) {
    ProfileFileCheck check;
    // A profile exported a moment ago may not be on disk yet; its queued bytes are used and the
    // file check is skipped.
    std::optional<std::vector<uint8_t>> bytes = writer_.pending(path);
    if (!bytes) {
        check = CheckProfileFile(path);
        if (!check) return check;
        bytes = ReadWholeFile(path, sizeof(ProfileRecord) + 1);
        if (!bytes) return {ProfileFileProblem::Unreadable, std::error_code(errno, std::generic_category()), 0};
    }
    const auto record = ParseProfileFile(*bytes);
    if (!record)
        return bytes->size() == sizeof(ProfileRecord) ? ProfileFileCheck{ProfileFileProblem::Damaged, {}, 0}
                                                      : ProfileFileCheck{ProfileFileProblem::WrongSize, {}, bytes->size()};
    profiles_.ImportIntoEdited(*record);
    return {};
}

AppSettings ProfileStore::LoadSettings() {
    // Read once at start-up, before anything is queued; the file functions
    // then see the file as it is.
    writer_.flush();
    // The qualifier is needed: inside the class the plain name finds the member, which takes no
    // arguments.
    return varkel::LoadSettings(folder_, profiles_, factoryFolder_);
}

int ProfileStore::LoadLanguageSetting(AppSettings& settings) {
    // The free function reads the file itself and may write it back, so a queued settings save has
    // to land first.
    writer_.flush();
    return varkel::LoadLanguageSetting(folder_, settings);
}

std::string ProfileStore::settingValue(const char* key) const {
    SettingsDocument document;
    if (const auto bytes = readFile(settingsFilePath(), kMaxSettingsBytes))
        document.loadText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return document.value(key);
}

// Two changes in a row both survive: the second reads the first one's queued text and adds its own
// key. True means queued, not written.
bool ProfileStore::setSettingsKey(const char* key, const std::string& value) {
    const std::filesystem::path path = settingsFilePath();
    SettingsDocument document;
    if (const auto bytes = readFile(path, kMaxSettingsBytes)) {
        document.loadText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } else {
        std::error_code error;
        // A file that exists but cannot be read must not be written over.
        if (std::filesystem::exists(path, error) || error) return false;
    }
    document.setValue(key, value);
    const std::string text = document.text();
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    return true;
}

bool ProfileStore::SaveCurrentProfile(int index) {
    if (index == -1) index = profiles_.editedProfile();
    // Comes before the save, so a refused index never reaches the settings file.
    if (!profiles_.MakeCurrent(index)) return false;
    return setSettingsKey("CurrentProfile", std::to_string(index));
}

void ProfileStore::SaveLanguageSetting(int language) { setSettingsKey("Language", std::to_string(language)); }

// Reading treats only "0" as off, so a missing key counts as on.
void ProfileStore::SaveGameProfilesSetting(bool on) { setSettingsKey("GameProfiles", on ? "1" : "0"); }

}  // namespace varkel
