// The interface face from the language tables, with a stand-in list of
// installed faces in place of the system's.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "i18n/interface_font_choice.h"

using namespace varkel;

namespace {

constexpr char kLatinFallback[] = "Latin Fallback Sans";

struct Chosen {
    std::string face;
    int charset;
};

Chosen Choose(int setting, int systemLanguageId, const std::set<std::string>& installed) {
    Localisation texts;
    texts.setting = setting;
    texts.ChooseLanguage(systemLanguageId);
    InterfaceFontLookup lookup;
    lookup.installed = [&](std::string_view face) { return installed.count(std::string(face)) != 0; };
    lookup.lastResort = [] { return std::string(kLatinFallback); };
    const InterfaceFontChoice choice = ChooseInterfaceFont(FontNamesOf(*texts.current(), texts.system()), lookup);
    const std::string lastResort = choice.lastResort ? choice.face : std::string(kLastResortFace);
    return {choice.face, InterfaceCharset(texts.current(), texts.system(), choice.face, lastResort)};
}

}  // namespace

TEST(InterfaceFontChoice, NamedFacesInOrderThenTheLastResort) {
    constexpr int kEnglishSystem = 0x0409;
    constexpr int kSimplifiedSystem = 0x0804;
    constexpr int kTraditionalSystem = 0x0404;
    const struct {
        int setting;
        int system;
        std::set<std::string> installed;
        const char* face;
        int charset;
    } cases[] = {
        // Simplified Chinese on an English system with SimSun but not 宋体.
        {1, kEnglishSystem, {"SimSun", "Arial"}, "SimSun", 134},
        {1, kEnglishSystem, {"宋体", "SimSun"}, "宋体", 134},
        // English on a Simplified Chinese system without Arial: the system
        // table's faces, then the last resort, which keeps English's 238.
        {0, kSimplifiedSystem, {"宋体", "SimSun"}, "宋体", 134},
        {0, kSimplifiedSystem, {"SimSun"}, "SimSun", 134},
        {0, kSimplifiedSystem, {}, kLatinFallback, 238},
        {0, kSimplifiedSystem, {"Arial", "宋体"}, "Arial", 238},
        // English on a Traditional Chinese system.
        {0, kTraditionalSystem, {"Microsoft JhengHei"}, "Microsoft JhengHei", 136},
        // Traditional Chinese with none of its faces: the last resort.
        {2, kEnglishSystem, {"Arial"}, "Arial", 136},
        {2, kTraditionalSystem, {}, kLatinFallback, 136},
    };
    for (const auto& c : cases) {
        const Chosen chosen = Choose(c.setting, c.system, c.installed);
        EXPECT_EQ(chosen.face, c.face) << "setting " << c.setting << " system " << c.system;
        EXPECT_EQ(chosen.charset, c.charset) << "setting " << c.setting << " system " << c.system;
    }
}

TEST(InterfaceFontChoice, APrivateFontFileStandsInForTheWantedFace) {
    InterfaceFontNames names;
    names.privateFontFile = "house.ttf";
    names.wanted = "House Sans";
    names.alternatives = {"House Sans", "SimSun", "SimSun"};
    std::string asked;
    bool added = true;
    InterfaceFontLookup lookup;
    lookup.installed = [](std::string_view face) { return face == "SimSun"; };
    lookup.addPrivateFont = [&](std::string_view file) {
        asked = std::string(file);
        return added;
    };
    InterfaceFontChoice choice = ChooseInterfaceFont(names, lookup);
    EXPECT_EQ(asked, "house.ttf");
    EXPECT_EQ(choice.face, "House Sans");
    EXPECT_TRUE(choice.privateFontAdded);

    // A file that cannot be added leaves the alternatives.
    added = false;
    choice = ChooseInterfaceFont(names, lookup);
    EXPECT_EQ(choice.face, "SimSun");
    EXPECT_FALSE(choice.privateFontAdded);

    // An installed wanted face needs no file; no file name, no attempt.
    asked.clear();
    lookup.installed = [](std::string_view face) { return face == "House Sans"; };
    EXPECT_EQ(ChooseInterfaceFont(names, lookup).face, "House Sans");
    names.privateFontFile.clear();
    lookup.installed = [](std::string_view) { return false; };
    EXPECT_EQ(ChooseInterfaceFont(names, lookup).face, kLastResortFace);
    EXPECT_TRUE(asked.empty());
}
