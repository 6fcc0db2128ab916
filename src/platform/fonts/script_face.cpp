/*
 * Asks fontconfig for its best sans-serif match in a language and passes the family name on only
 * if the match does not plainly lack that language.
 */
#include "platform/fonts/script_face.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace varkel::platform {

namespace {

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

}  // namespace

std::string PreferredFaceForLanguage(const char* language) {
    if (!FcInit()) return {};
    Pattern query(FcPatternCreate());
    if (!query) return {};
    FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(query.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // The configuration's substitution rules go in first, then the defaults fill what is still
    // unset; FcFontMatch expects both to be done.
    FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, query.get(), &result));
    if (!match || result != FcResultMatch) return {};
    // A match that does not cover the language is no better than none.
    FcLangSet* languages = nullptr;
    // Only a different language is refused: the same language for another territory passes, and so
    // does a match that carries no language set.
    if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangDifferentLang)
        return {};
    FcChar8* family = nullptr;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
    // `family` points into `match`; the returned string copies it before the pattern is destroyed.
    return reinterpret_cast<const char*>(family);
}

}  // namespace varkel::platform
