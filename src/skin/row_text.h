// The interface texts as Qt strings: the language tables hold UTF-8.
#pragma once

#include "i18n/language_tables.h"

#include <QString>

#include <string_view>

namespace varkel {

inline QString Utf8Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Row `row` of the current table; empty without one.
inline QString RowText(const Localisation& texts, int row) { return Utf8Text(texts.LanguageText(row)); }
inline QString RowText(Language table, int row) { return Utf8Text(TableText(table, row)); }

}  // namespace varkel
