/*
 * Turns a row number into interface text, a locale name into a table, and the language setting
 * into the current table. The choice is stored, so ChooseLanguage must run before LanguageText
 * returns text, and again after setting or available changes.
 */
#include "i18n/language_tables.h"

#include "i18n/language_table_data.h"

namespace varkel {

std::string_view TableText(Language table, int row) {
    if (row < 0 || row >= kLanguageRows) return {};
    return LanguageTableRows(table)[static_cast<std::size_t>(row)];
}

Language TableOfLocale(std::string_view localeName) {
    // Without a dot or at sign the search gives npos and the whole name is kept; "zh_TW.UTF-8" is
    // cut to "zh_TW".
    const std::string_view tag = localeName.substr(0, localeName.find_first_of(".@"));
    if (tag == "zh_TW" || tag == "zh_HK") return Language::TraditionalChinese;
    if (tag == "zh_CN" || tag == "zh") return Language::SimplifiedChinese;
    return Language::English;
}

void Localisation::ChooseLanguage(Language system) {
    system_ = system;
    switch (setting) {
        case 0: current_ = Language::English; break;
        case 1: current_ = Language::SimplifiedChinese; break;
        case 2: current_ = Language::TraditionalChinese; break;
        default:
            // Only this branch looks at available; settings 0 to 2 select their table directly.
            current_ = available[static_cast<std::size_t>(*system_)] ? *system_ : Language::English;
            break;
    }
}

std::string_view Localisation::LanguageText(int row) const {
    if (!current_) return {};
    return TableText(*current_, row);
}

}  // namespace varkel
