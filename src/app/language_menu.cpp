/*
 * Builds the language menu and reports the entry picked. FillLanguageMenu stores the language's
 * number as the entry's data and RunLanguageMenu reads it back, so the menu has to be filled
 * first. LanguageOwnFace finds an entry's face by the same lookup as the interface font.
 */
#include "app/language_menu.h"

#include <QAction>
#include <QFontDatabase>
#include <QMenu>

#include "app/interface_font.h"
#include "i18n/interface_font_choice.h"
#include "pages/skin_menu.h"
#include "skin/row_text.h"

namespace varkel::app {

namespace {


}  // namespace

QString LanguageOwnFace(Language language) {
    const QStringList families = QFontDatabase::families();
    InterfaceFontLookup lookup;
    lookup.installed = [&families](std::string_view face) { return families.contains(Utf8Text(face)); };
    // Refused, because nothing here would remove an added font again.
    lookup.addPrivateFont = [](std::string_view) { return false; };
    lookup.lastResort = [language] {
        const std::string face = SystemFaceForLanguage(language);
        return face.empty() ? std::string(kLastResortFace) : face;
    };
    return Utf8Text(ChooseInterfaceFont(FontNamesOf(language, std::nullopt), lookup).face);
}

void FillLanguageMenu(QMenu& menu, std::optional<Language> current) {
    menu.clear();
    for (int tag = 0; tag < 3; ++tag) {
        const auto language = static_cast<Language>(tag);
        QAction* entry = menu.addAction(RowText(language, 1));
        entry->setObjectName(QLatin1String(kLanguageEntries[tag]));
        entry->setData(tag);
        entry->setCheckable(true);
        // With no current language the comparison is false and no entry is checked.
        entry->setChecked(current == language);
        QFont face = menu.font();
        face.setFamily(LanguageOwnFace(language));
        entry->setFont(face);
    }
}

int RunLanguageMenu(QMenu& menu, SkinPage& page, const char* anchorName) {
    const QAction* chosen = pages::popUpSkinMenu(menu, page, anchorName);
    // 0 is a valid tag, so a menu closed without a choice gives -1.
    return chosen ? chosen->data().toInt() : -1;
}

}  // namespace varkel::app
