#include "profiles/settings_file.h"

// Only narrow text is used, so no wide-character converter is needed; the
// Debian header keeps the template bodies behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cstdint>
#include <cstdio>
#include <system_error>

#include "profiles/atomic_file.h"

namespace varkel {

namespace {

constexpr char kSection[] = "Setting";
// A settings file is a few hundred bytes; a huge one is not read at all.
constexpr std::size_t kMaxSettingsFileSize = 1u << 20;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string FormatHex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

// Reads one integer key; a missing or empty value gets the default, which is
// also written into the document in the key's format.
bool ReadInteger(SettingsDocument& document, const char* key, IntegerFormat format, int fallback, int& out) {
    const std::string text = document.value(key);
    if (!text.empty()) {
        out = ParseSettingInteger(text, format);
        return false;
    }
    out = fallback;
    document.setValue(key, format == IntegerFormat::Hexadecimal ? FormatHex(fallback) : std::to_string(fallback));
    return true;
}

void CopyFactoryFileIfMissing(const std::filesystem::path& programFolder, const std::filesystem::path& factoryFolder) {
    const std::filesystem::path target = programFolder / kSettingsFileName;
    const std::filesystem::path source = factoryFolder / kFactorySettingsFileName;
    std::error_code error;
    if (std::filesystem::exists(target, error) || error) return;
    if (!std::filesystem::is_regular_file(source, error)) return;
    const auto factory = ReadWholeFile(source, kMaxSettingsFileSize);
    if (factory) WriteFileAtomically(target, std::span<const uint8_t>(*factory));
}

// Opens the settings file, sets one key and writes the file back.
bool WriteKey(const std::filesystem::path& programFolder, const char* key, const std::string& value) {
    const std::filesystem::path path = programFolder / kSettingsFileName;
    SettingsDocument document;
    if (!document.load(path)) return false;
    document.setValue(key, value);
    return document.save(path);
}

}  // namespace

InvalidIntegerError::InvalidIntegerError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value"), text_(text) {}

int ParseSettingInteger(std::string_view text, IntegerFormat format) {
    const auto fail = [&] { return InvalidIntegerError(std::string(text)); };
    if (format == IntegerFormat::Hexadecimal) {
        if (text.empty()) throw fail();
        uint64_t value = 0;
        for (char c : text) {
            const int digit = HexDigit(c);
            if (digit < 0) throw fail();
            value = value * 16 + static_cast<uint64_t>(digit);
            if (value > 0xFFFFFFFFu) throw fail();
        }
        return static_cast<int>(static_cast<uint32_t>(value));
    }
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) throw fail();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') throw fail();
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{1} << 31) throw fail();
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) throw fail();
    return static_cast<int>(value);
}

// The comment lines after the last section or key of an INI text. The INI
// reader attaches comments to the entry that follows them, so these would be
// lost on a write; they are kept aside and written back at the end.
std::string TrailingComments(std::string_view text) {
    std::string comments;
    std::size_t end = text.size();
    while (end > 0) {
        // Lines end at CR or LF, as the reader splits them.
        const std::size_t newline = text.find_last_of("\r\n", end - 1);
        const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        const std::string_view line = text.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            if (line[first] != ';' && line[first] != '#') return comments;  // the last entry
            comments.insert(0, std::string(line.substr(first)) + "\n");
        }
        if (start == 0) break;
        end = start - 1;
    }
    return {};  // nothing but comments: the reader keeps them as the file comment
}

struct SettingsDocument::Impl {
    // CSimpleIniA compares sections and keys without regard to case (the
    // "Case" variant is the case-sensitive one); single values, comments kept.
    CSimpleIniA ini{false, false, false};
    std::string trailingComments;
};

SettingsDocument::SettingsDocument() : impl_(std::make_unique<Impl>()) { impl_->ini.SetSpaces(false); }
SettingsDocument::~SettingsDocument() = default;

bool SettingsDocument::load(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (error) return false;
        loadText({});
        return true;
    }
    // Only plain files: reading a pipe or a device could block for ever.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const auto bytes = ReadWholeFile(path, kMaxSettingsFileSize);
    if (!bytes) return false;
    loadText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return true;
}

void SettingsDocument::loadText(std::string_view text) {
    impl_->ini.Reset();
    impl_->ini.LoadData(text.data(), text.size());
    impl_->trailingComments = TrailingComments(text);
}

std::string SettingsDocument::value(const char* key) const {
    const char* v = impl_->ini.GetValue(kSection, key, "");
    return v ? v : "";
}

void SettingsDocument::setValue(const char* key, const std::string& value) {
    impl_->ini.SetValue(kSection, key, value.c_str());
}

std::string SettingsDocument::text() const {
    std::string out;
    impl_->ini.Save(out, false);
    if (!impl_->trailingComments.empty()) out += "\n" + impl_->trailingComments;
    return out;
}

bool SettingsDocument::save(const std::filesystem::path& path) const { return WriteFileAtomically(path, text()); }

bool ReadStartupSettings(SettingsDocument& document, AppSettings& settings) {
    bool changed = ReadInteger(document, "VID", IntegerFormat::Hexadecimal, -1, settings.vid);
    changed |= ReadInteger(document, "PID", IntegerFormat::Hexadecimal, -1, settings.pid);
    changed |= ReadInteger(document, "CurrentProfile", IntegerFormat::Decimal, 0, settings.currentProfile);
    settings.www = document.value("WWW");
    settings.gameProfiles = document.value("GameProfiles") != "0";
    return changed;
}

bool ReadLanguageSetting(SettingsDocument& document, AppSettings& settings) {
    return ReadInteger(document, "Language", IntegerFormat::Decimal, -1, settings.language);
}

AppSettings LoadSettings(const std::filesystem::path& programFolder, ProfileSet& profiles,
                         const std::filesystem::path& factoryFolder) {
    CopyFactoryFileIfMissing(programFolder, factoryFolder.empty() ? programFolder : factoryFolder);
    const std::filesystem::path path = programFolder / kSettingsFileName;
    SettingsDocument document;
    const bool readable = document.load(path);
    AppSettings settings;
    if (ReadStartupSettings(document, settings) && readable) document.save(path);
    profiles.SelectFromSetting(settings.currentProfile);
    return settings;
}

int LoadLanguageSetting(const std::filesystem::path& programFolder, AppSettings& settings) {
    const std::filesystem::path path = programFolder / kSettingsFileName;
    SettingsDocument document;
    const bool readable = document.load(path);
    if (ReadLanguageSetting(document, settings) && readable) document.save(path);
    return settings.language;
}

bool SaveCurrentProfile(const std::filesystem::path& programFolder, ProfileSet& profiles, int index) {
    if (index == -1) index = profiles.editedProfile();
    if (!profiles.MakeCurrent(index)) return false;
    return WriteKey(programFolder, "CurrentProfile", std::to_string(index));
}

bool SaveLanguageSetting(const std::filesystem::path& programFolder, int language) {
    return WriteKey(programFolder, "Language", std::to_string(language));
}

}  // namespace varkel
