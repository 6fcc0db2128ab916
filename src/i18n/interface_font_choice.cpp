/*
 * Chooses the face for the interface in two steps: FontNamesOf collects the candidate names from
 * the language tables, and ChooseInterfaceFont tries them in order. The second step reaches the
 * system's fonts only through the functions in InterfaceFontLookup, so the order of choice does
 * not depend on a font library. The result also tells whether the private font was added and
 * whether the last resort was needed.
 */
#include "i18n/interface_font_choice.h"

#include "i18n/language_rows.h"

namespace varkel {

// Copies the names into strings, so the result does not depend on the tables. With English as the
// current language and Traditional Chinese as the system's, the wanted face is Arial and the
// alternatives are Arial, 微軟正黑體 and Microsoft JhengHei.
InterfaceFontNames FontNamesOf(Language current, std::optional<Language> system) {
    // Without a system language the current table is used twice. That repeats names among the
    // alternatives, which costs a second lookup and does not change the choice.
    const Language systemTable = system.value_or(current);
    InterfaceFontNames names;
    names.privateFontFile = std::string(TableText(current, text::kPrivateFontFile));
    names.wanted = std::string(TableText(current, text::kFontFace));
    // The order matters, as the first installed name wins: the current language's fallback comes
    // before both names of the system's language.
    names.alternatives = {std::string(TableText(current, text::kFontFaceFallback)),
                          std::string(TableText(systemTable, text::kFontFace)),
                          std::string(TableText(systemTable, text::kFontFaceFallback))};
    return names;
}

// `lookup.installed` must be set, as it is called without a test; the other two functions may be
// empty.
InterfaceFontChoice ChooseInterfaceFont(const InterfaceFontNames& names, const InterfaceFontLookup& lookup) {
    if (lookup.installed(names.wanted)) return {names.wanted, false, false};
    // Tried only when the wanted face is missing, because adding a font changes the process. The
    // wanted name is returned without another lookup, so the font file has to bring a face of
    // exactly that name.
    if (!names.privateFontFile.empty() && lookup.addPrivateFont && lookup.addPrivateFont(names.privateFontFile))
        return {names.wanted, true, false};
    for (const std::string& alternative : names.alternatives)
        if (!alternative.empty() && lookup.installed(alternative)) return {alternative, false, false};
    // The flag is set whether the face comes from the caller's function or from the constant, so a
    // caller can tell that no named face was found.
    return {lookup.lastResort ? lookup.lastResort() : std::string(kLastResortFace), false, true};
}

}  // namespace varkel
