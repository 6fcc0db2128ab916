// The settings file "config.ini" in the program folder (section "Setting":
// VID, PID, CurrentProfile, WWW, Language, GameProfiles), created from the factory copy
// "config-set.ini" on first run. Keys and sections are matched without regard
// to case; a write keeps every other key, section and comment of the file.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "profiles/profile_set.h"

namespace varkel {

inline constexpr char kSettingsFileName[] = "config.ini";
inline constexpr char kFactorySettingsFileName[] = "config-set.ini";

struct AppSettings {
    int vid = -1;
    int pid = -1;
    int currentProfile = 0;
    std::string www;
    int language = -1;  // 0 English, 1 Simplified, 2 Traditional Chinese, else the system's
    bool gameProfiles = true;  // GameProfiles: 0 turns the game profiles off
};

// A settings value that is not a number. Start-up stops on it; what() is the
// message shown to the user.
class InvalidIntegerError : public std::runtime_error {
public:
    explicit InvalidIntegerError(const std::string& text);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

enum class IntegerFormat { Decimal, Hexadecimal };

// Decimal: an optional sign and digits within 32 bits. Hexadecimal: digits
// without prefix, in either case, up to 0xFFFFFFFF, which wraps to a negative
// value (FFFFFFFF is -1). Throws InvalidIntegerError for anything else.
int ParseSettingInteger(std::string_view text, IntegerFormat format);

// One INI document in memory, read from and written back to one file whole.
class SettingsDocument {
public:
    SettingsDocument();
    ~SettingsDocument();
    SettingsDocument(const SettingsDocument&) = delete;
    SettingsDocument& operator=(const SettingsDocument&) = delete;

    // A missing file reads as empty; false when the file exists but cannot be
    // read, in which case it must not be written over either.
    bool load(const std::filesystem::path& path);
    void loadText(std::string_view text);
    // The value of a key of section "Setting"; empty when missing.
    std::string value(const char* key) const;
    void setValue(const char* key, const std::string& value);
    std::string text() const;
    bool save(const std::filesystem::path& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads VID, PID, CurrentProfile, WWW and GameProfiles from the document;
// integer keys that are missing or empty get their defaults, which are also
// set in the document (GameProfiles is only read: any value but 0 is on).
// Returns whether the document changed.
bool ReadStartupSettings(SettingsDocument& document, AppSettings& settings);
// Reads Language the same way.
bool ReadLanguageSetting(SettingsDocument& document, AppSettings& settings);

// Copies the factory file (from `factoryFolder`, else the settings folder)
// when there is no settings file, reads the start-up values, writes missing
// keys back and selects the profile from CurrentProfile (a value outside 0
// to 4 selects profile 0).
AppSettings LoadSettings(const std::filesystem::path& programFolder, ProfileSet& profiles,
                         const std::filesystem::path& factoryFolder = {});
// Reads Language into `settings` (written back when missing) and returns it.
int LoadLanguageSetting(const std::filesystem::path& programFolder, AppSettings& settings);

// Makes profile `index` (-1: the edited one) current and stores it as
// CurrentProfile. An index outside 0 to 4 changes nothing.
bool SaveCurrentProfile(const std::filesystem::path& programFolder, ProfileSet& profiles, int index = -1);
bool SaveLanguageSetting(const std::filesystem::path& programFolder, int language);

}  // namespace varkel
