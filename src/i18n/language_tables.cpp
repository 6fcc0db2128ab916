#include "i18n/language_tables.h"

#include "i18n/language_table_data.h"

namespace varkel {

std::string_view TableText(Language table, int row) {
    if (row < 0 || row >= kLanguageRows) return {};
    return LanguageTableRows(table)[static_cast<std::size_t>(row)];
}

int TableCharset(Language table) {
    switch (table) {
        case Language::SimplifiedChinese: return 134;   // GB2312
        case Language::TraditionalChinese: return 136;  // Big5
        case Language::English: break;
    }
    return 238;  // East European, as the English table has always carried
}

Language TableOfSystemLanguage(int languageId) {
    switch (languageId) {
        case 0x0404:
        case 0x0C04: return Language::TraditionalChinese;
        case 0x0804: return Language::SimplifiedChinese;
        default: return Language::English;
    }
}

int SystemLanguageIdOfLocale(std::string_view localeName) {
    const std::string_view tag = localeName.substr(0, localeName.find_first_of(".@"));
    struct Entry {
        std::string_view tag;
        int id;
    };
    static constexpr Entry kChinese[] = {
        {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404}, {"zh_CN", 0x0804}, {"zh_SG", 0x1004},
    };
    for (const Entry& e : kChinese)
        if (tag == e.tag) return e.id;
    if (tag == "zh") return 0x0804;
    return 0x0409;
}

int InterfaceCharset(std::optional<Language> current, std::optional<Language> system, std::string_view fontName,
                     std::string_view lastResortFace) {
    if (!current) return 1;  // the default character set
    const bool fallbackFace = fontName != TableText(*current, 3) && fontName != lastResortFace;
    if (fallbackFace && system && *system != Language::English) return TableCharset(*system);
    return TableCharset(*current);
}

void Localisation::ChooseLanguage(int systemLanguageId) {
    system_ = TableOfSystemLanguage(systemLanguageId);
    switch (setting) {
        case 0: current_ = Language::English; break;
        case 1: current_ = Language::SimplifiedChinese; break;
        case 2: current_ = Language::TraditionalChinese; break;
        default:
            current_ = available[static_cast<std::size_t>(*system_)] ? *system_ : Language::English;
            break;
    }
}

std::string_view Localisation::LanguageText(int row) const {
    if (!current_) return {};
    return TableText(*current_, row);
}

}  // namespace varkel
