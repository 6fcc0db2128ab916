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
constexpr int kLanguageRows = 256;

// Row `row` of a table as UTF-8; empty outside 0 to kLanguageRows - 1.
std::string_view TableText(Language table, int row);
// The table of a POSIX locale name such as "zh_CN.UTF-8": zh_TW and zh_HK
// Traditional Chinese, zh_CN and a bare zh Simplified Chinese, anything else
// (zh_MO and zh_SG among them) English.
Language TableOfLocale(std::string_view localeName);

// The language setting and the tables chosen from it.
class Localisation {
public:
    // 0 English, 1 Simplified, 2 Traditional Chinese, other values follow
    // the system language; -1 until the settings file was read.
    int setting = -1;
    // Whether each table's language is available (all three at start-up).
    std::array<bool, 3> available{true, true, true};

    // Takes the system's table and picks the current table from the setting.
    void ChooseLanguage(Language system);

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
