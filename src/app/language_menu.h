// The language menu under the main page's "Language" control: a skin menu
// with one entry per language, each named in its own language and drawn in
// a face of its own script, the language shown now checked.
#pragma once

#include <QString>

#include <optional>

#include "i18n/language_tables.h"

class QMenu;

namespace varkel {
class SkinPage;
}

namespace varkel::app {

// The entries' object names, in the order of their tags (0 to 2).
inline constexpr const char* kLanguageEntries[] = {"LanguageEng", "LanguageChS", "LanguageChT"};

// A face installed here that carries the language's script: the table's own
// faces (rows 3 and 4) when installed, else the one the system prefers.
QString LanguageOwnFace(Language language);

// Fills `menu` with the three entries, `current` checked.
void FillLanguageMenu(QMenu& menu, std::optional<Language> current);

// Runs the menu at the bottom-left of the control `anchorName` of `page`;
// the tag of the chosen entry, or -1.
int RunLanguageMenu(QMenu& menu, SkinPage& page, const char* anchorName);

}  // namespace varkel::app
