/*
 * Pins the texts of the three language tables by row number and checks how a table is chosen and
 * how file errors are worded. TableText reads a given table directly, while a Localisation reads
 * through the current table that ChooseLanguage picks from the setting, the available tables and
 * the system's language. Those fields are therefore filled in before ChooseLanguage is called, and
 * texts are asked for afterwards. The error tests build on this: they choose a language first and
 * then compare the reasons that ErrorReason gives.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ios>
#include <set>
#include <string>
#include <system_error>

#include "i18n/error_reasons.h"
#include "i18n/language_rows.h"
#include "i18n/language_tables.h"

using namespace varkel;

namespace {
// The checks that run over whole tables loop over this list, so a language missing here would go
// unchecked.
constexpr Language kAll[] = {Language::English, Language::SimplifiedChinese, Language::TraditionalChinese};
}

TEST(LanguageTables, LanguageRowsAsShipped) {
    struct Row {
        Language table;
        // The index is the row number, so texts[3] and texts[4] are the font faces in rows 3 and
        // 4.
        const char* texts[5];
    };
    const Row rows[] = {
        {Language::English, {"英文", "ENGLISH", "", "Arial", "Arial"}},
        {Language::SimplifiedChinese, {"簡體中文", "中文(简体)", "", "宋体", "SimSun"}},
        {Language::TraditionalChinese, {"繁體中文", "中文(繁體)", "", "微軟正黑體", "Microsoft JhengHei"}},
    };
    for (const Row& r : rows)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(TableText(r.table, i), r.texts[i]) << i;
}

TEST(LanguageTables, EnglishRowsAreExact) {
    const std::pair<int, const char*> rows[] = {
        {5, "Configuration"},
        {77, "Button off"},
        {86, "PROFILE"},
        {101, "Assign a string"},
        {124, "Exchange keys(P1 ~ P4 & F1 ~ F4)"},
        {125, "Light trails"},
        {135, "Radar"},
        {138, "Are you sure you want to reset the current profile to the factory settings?"},
        {159, "Key Combination"},
        {174, "Speed (values range from 1 to 255. The smaller the value, the faster)"},
        {175, "Number (value range 0 to 255, 0: End the key is released)"},
        {182, "MB Click"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(TableText(Language::English, row), text) << row;
}

// The Chinese texts are no literal translations: row 159 is "Key Combination" in English, but the
// Chinese texts speak of a macro's content, to go with the macro's name in row 158.
TEST(LanguageTables, ChineseRowsFollowThePurposeOfTheEnglishRow) {
    EXPECT_EQ(TableText(Language::SimplifiedChinese, 11), "文字编辑");
    EXPECT_EQ(TableText(Language::TraditionalChinese, 11), "文字編輯");
    EXPECT_EQ(TableText(Language::SimplifiedChinese, 158), "宏名称");
    EXPECT_EQ(TableText(Language::TraditionalChinese, 158), "巨集名稱");
    EXPECT_EQ(TableText(Language::SimplifiedChinese, 159), "宏内容");
    EXPECT_EQ(TableText(Language::TraditionalChinese, 159), "巨集內容");
    // A row has a text in every table or in none. Rows without a text are
    // kept for texts not written yet; of the rows up to the tray's states
    // only the font file row is empty.
    for (int row = 0; row < kLanguageRows; ++row) {
        // The English table decides whether a row counts as used, and the other two must agree.
        const bool used = !TableText(Language::English, row).empty();
        for (Language table : kAll)
            EXPECT_EQ(TableText(table, row).empty(), !used) << static_cast<int>(table) << " row " << row;
        // Beyond this row an empty text is allowed, as long as it is empty in all three tables.
        if (row <= text::kTrayInstallRule) {
            EXPECT_EQ(used, row != 2) << row;
        }
    }
    // The shortcut switch and the repeat units have Chinese words of their own.
    for (int row : {text::kNoModifier, text::kSecondsUnit, text::kTimesPerSecondUnit})
        for (Language table : {Language::SimplifiedChinese, Language::TraditionalChinese})
            EXPECT_NE(TableText(table, row), TableText(Language::English, row)) << row;
}

TEST(LanguageTables, RowsOutsideTheTableAreEmpty) {
    for (Language table : kAll) {
        // Valid rows run from 0 to kLanguageRows - 1; these are the nearest numbers on either
        // side.
        EXPECT_TRUE(TableText(table, -1).empty());
        EXPECT_TRUE(TableText(table, kLanguageRows).empty());
    }
    Localisation none;
    EXPECT_TRUE(none.LanguageText(5).empty());  // no current table yet
}

TEST(Localisation, ChoosesTheCurrentAndSystemTables) {
    struct Case {
        int setting;
        Language systemTable;
        bool systemAvailable;
        Language current;
        Language system;
    };
    // Settings 0, 1 and 2 name a table outright; -1 and the unknown 7 follow the system. With -1
    // and a Simplified Chinese table that is not available, the current table falls back to
    // English while system() still says Simplified Chinese.
    const Case cases[] = {
        {-1, Language::TraditionalChinese, true, Language::TraditionalChinese, Language::TraditionalChinese},
        {-1, Language::SimplifiedChinese, true, Language::SimplifiedChinese, Language::SimplifiedChinese},
        {-1, Language::English, true, Language::English, Language::English},
        {7, Language::SimplifiedChinese, true, Language::SimplifiedChinese, Language::SimplifiedChinese},
        {-1, Language::SimplifiedChinese, false, Language::English, Language::SimplifiedChinese},
        {0, Language::SimplifiedChinese, true, Language::English, Language::SimplifiedChinese},
        {1, Language::English, true, Language::SimplifiedChinese, Language::English},
        {2, Language::English, true, Language::TraditionalChinese, Language::English},
    };
    for (const Case& c : cases) {
        Localisation l;
        l.setting = c.setting;
        // Only the entry of the system's table is set; the others keep their defaults.
        l.available[static_cast<int>(c.systemTable)] = c.systemAvailable;
        l.ChooseLanguage(c.systemTable);
        const int tag = static_cast<int>(c.systemTable);
        EXPECT_EQ(l.current(), c.current) << c.setting << " " << tag;
        EXPECT_EQ(l.system(), c.system) << c.setting << " " << tag;
    }
    Localisation l;
    l.setting = 2;
    l.ChooseLanguage(Language::English);
    // Row 1 differs in each table, so this text shows that the lookup uses the current table and
    // not the English one of the system.
    EXPECT_EQ(l.LanguageText(1), "中文(繁體)");
    EXPECT_TRUE(l.LanguageText(kLanguageRows).empty());
    EXPECT_TRUE(l.LanguageText(-1).empty());
}

TEST(Localisation, TableOfLocaleNames) {
    using L = Language;
    // The region decides, not the language alone: TW and HK give Traditional Chinese, CN and a
    // bare zh Simplified, but zh_MO and zh_SG fall to English. An encoding such as .UTF-8 does not
    // change the result.
    const std::pair<const char*, Language> cases[] = {
        {"zh_TW.UTF-8", L::TraditionalChinese}, {"zh_HK", L::TraditionalChinese}, {"zh_CN.UTF-8", L::SimplifiedChinese},
        {"zh", L::SimplifiedChinese},           {"zh_MO", L::English},            {"zh_SG.UTF-8", L::English},
        {"en_GB.UTF-8", L::English},            {"C", L::English},                {"de_DE@euro", L::English}};
    for (const auto& [name, table] : cases) EXPECT_EQ(TableOfLocale(name), table) << name;
}

// The common reasons of a failed file operation are said in each language;
// any other keeps the system's words.
TEST(ErrorReasons, CommonErrorNumbersInEachLanguageOthersInTheSystemsWords) {
    const int common[] = {EACCES, EROFS, ENOSPC, ENOENT, EISDIR, ENOTDIR, EEXIST, EDQUOT, EIO, EPERM, ENAMETOOLONG};
    std::set<int> rows;
    for (int number : common) {
        SCOPED_TRACE(number);
        rows.insert(ErrorReasonRow(number));
        // Six reasons go in, from three languages and two categories. Three remain when both
        // categories give the same text and no two languages share one.
        std::set<std::string> said;
        for (int setting : {0, 1, 2}) {
            Localisation texts;
            texts.setting = setting;
            texts.ChooseLanguage(Language::English);
            for (const std::error_code& error : {std::error_code(number, std::generic_category()),
                                                 std::error_code(number, std::system_category())}) {
                const std::string reason = ErrorReason(texts, error);
                EXPECT_FALSE(reason.empty());
                said.insert(reason);
            }
        }
        EXPECT_EQ(said.size(), 3u) << "one text for each language";
    }
    // As many rows as numbers means that no two errors share a row, not even EACCES and EPERM.
    EXPECT_EQ(rows.size(), std::size(common));
    // Checked separately, because a single -1 would still count as one distinct row above.
    EXPECT_FALSE(rows.contains(-1));

    Localisation chinese;
    chinese.setting = 1;
    chinese.ChooseLanguage(Language::English);
    // ETXTBSY is not among the common numbers, so even with Chinese chosen the system's message
    // comes back unchanged.
    const std::error_code busy(ETXTBSY, std::generic_category());
    EXPECT_EQ(ErrorReason(chinese, busy), busy.message());
    // Another category's value 1 is not EPERM.
    const std::error_code stream = std::make_error_code(std::io_errc::stream);
    // The check below proves something only if the two numbers are equal: a lookup by number alone
    // would then give the Chinese text for EPERM. A library with another value stops the test
    // here.
    ASSERT_EQ(stream.value(), EPERM);
    EXPECT_EQ(ErrorReason(chinese, stream), stream.message());
}
