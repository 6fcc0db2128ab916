// The one owner of the program's files: the five profile files, the macro
// file and the settings file. The records in memory are the truth; saves are
// written behind on a worker thread, and every read goes through here, so a
// read of a file whose save is still on its way gets the bytes of that save,
// never the older file on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "profiles/background_file_writer.h"
#include "profiles/profile_files.h"
#include "profiles/profile_set.h"
#include "profiles/settings_file.h"

namespace varkel {

class ProfileStore {
public:
    // Every file is named from `folder` (config.ini and config/); the
    // factory settings come from `factoryFolder` (empty: `folder`). The
    // profiles stay owned by the caller.
    ProfileStore(std::filesystem::path folder, ProfileSet& profiles, std::filesystem::path factoryFolder = {});
    // Finishes every queued save.
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path profileFilePath(int index) const;
    std::filesystem::path macroFilePath() const;
    std::filesystem::path settingsFilePath() const;
    ProfileSet& profiles() { return profiles_; }

    // Profile `index` (-1: all five) from its file; a missing or invalid file
    // gets the factory contents, which are saved. Afterwards the device image,
    // the action texts and the applied repeat values follow the current
    // profile. An index above 4 does nothing.
    void LoadProfiles(int index);
    // Queues the file of profile `index` (-1: all five) with the profile as
    // stored (applied or taken from the keyboard; edits not applied stay out),
    // its record checksum set.
    void SaveProfiles(int index);
    // The edited profile into `path` (queued like every save; a failure is
    // said to the failure handler, and the bytes are not kept).
    void ExportProfile(const std::filesystem::path& path);
    // Replaces the edited profile with a valid profile file, as an edit;
    // nothing is changed otherwise, and the answer says why. Nothing is saved.
    ProfileFileCheck ImportProfile(const std::filesystem::path& path);

    // The settings file: created from the factory copy when missing, missing
    // keys written back, the profile selected from CurrentProfile. Throws
    // InvalidIntegerError for a value that is not a number.
    AppSettings LoadSettings();
    int LoadLanguageSetting(AppSettings& settings);
    // Makes profile `index` (-1: the edited one) current and stores it as
    // CurrentProfile; false for an index outside 0 to 4.
    bool SaveCurrentProfile(int index = -1);
    void SaveLanguageSetting(int language);
    // Any key of section "Setting" (empty when missing), and saving one.
    std::string settingValue(const char* key) const;
    bool saveSetting(const char* key, const std::string& value) { return setSettingsKey(key, value); }

    void SaveGameProfilesSetting(bool on);

    // Told after profiles were read from or saved to their files (the game
    // profiles follow their programs from there).
    void setProfilesChangedHandler(std::function<void()> handler) { profilesChanged_ = std::move(handler); }

    // Any file of the program: the bytes of a save still on its way, else
    // the file on disk (up to `limit` bytes; nullopt when it cannot be read or
    // is not a plain file).
    std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& path, std::size_t limit) const;
    // Queues a whole-file save; the folder is made when needed.
    void writeFile(const std::filesystem::path& path, std::vector<uint8_t> bytes);
    // Waits until every save queued so far is on disk (or failed).
    void flush() { writer_.flush(); }
    // Saves that could not be written since the start.
    int failures() const { return writer_.failures(); }
    // Failures of the saves queued between hold and release are told
    // together (one Apply saves a settings key and five profiles). Nests.
    void holdWriteFailures(bool hold) { hold ? writer_.holdFailures() : writer_.releaseFailures(); }
    // Told of every save that could not be written, on the writer's thread.
    void setWriteFailureHandler(BackgroundFileWriter::FailureHandler handler) {
        writer_.setFailureHandler(std::move(handler));
    }
    // Replaces the writing of the files (tests: a disk that fails).
    void setWriteFunction(BackgroundFileWriter::WriteFunction write) { writer_.setWriteFunction(std::move(write)); }

private:
    bool setSettingsKey(const char* key, const std::string& value);

    std::filesystem::path folder_;
    std::filesystem::path factoryFolder_;
    ProfileSet& profiles_;
    BackgroundFileWriter writer_;
    std::function<void()> profilesChanged_;
};

}  // namespace varkel
