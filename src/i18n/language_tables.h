// The three language tables of the interface and the choice of the current
// one. Every visible text of the program is addressed by its row number.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace varkel {

enum class Language : int { English = 0, SimplifiedChinese = 1, TraditionalChinese = 2 };

// The 183 interface rows every table began with, then the rows added since
// (tooltips of icon-only controls, tray states, the shortcut dialog's "None",
// the units of the repeat captions, the dialogs' titles, labels and hints, failures said in
// the window, the game profiles).
constexpr int kLanguageRows = 232;

// Row `row` of a table as UTF-8; empty outside 0 to kLanguageRows - 1.
std::string_view TableText(Language table, int row);
// The character set that fonts use with this table: 238, 134 or 136.
int TableCharset(Language table);
// The table of an operating-system language id (0x0404 and 0x0C04
// Traditional Chinese, 0x0804 Simplified Chinese, anything else English).
Language TableOfSystemLanguage(int languageId);

// The Windows-style language id of a POSIX locale name such as "zh_CN.UTF-8"
// (zh_TW 0x0404, zh_HK 0x0C04, zh_MO 0x1404, zh_CN 0x0804, zh_SG 0x1004,
// anything else English 0x0409), so the table choice stays one rule.
int SystemLanguageIdOfLocale(std::string_view localeName);

// The character set that the interface fonts take. `fontName` is the face
// that was chosen; a fallback face other than the last resort, on a Chinese
// system, takes the system table's character set.
int InterfaceCharset(std::optional<Language> current, std::optional<Language> system, std::string_view fontName,
                     std::string_view lastResortFace = "Arial Unicode MS");

// The language setting and the tables chosen from it.
class Localisation {
public:
    // 0 English, 1 Simplified, 2 Traditional Chinese, other values follow
    // the system language; -1 until the settings file was read.
    int setting = -1;
    // Whether each table's language is available (all three at start-up).
    std::array<bool, 3> available{true, true, true};

    // Picks the system table from the system language id and the current
    // table from the setting.
    void ChooseLanguage(int systemLanguageId);

    std::optional<Language> current() const { return current_; }
    std::optional<Language> system() const { return system_; }

    // Row `row` of the current table; empty when there is no current table
    // or the row is outside the table.
    std::string_view LanguageText(int row) const;

private:
    std::optional<Language> current_;
    std::optional<Language> system_;
};

}  // namespace varkel
