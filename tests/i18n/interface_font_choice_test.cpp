// The interface face from the language tables, with a stand-in list of
// installed faces in place of the system's.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "i18n/interface_font_choice.h"

using namespace varkel;

namespace {

constexpr char kLatinFallback[] = "Latin Fallback Sans";

std::string Choose(int setting, Language system, const std::set<std::string>& installed) {
    Localisation texts;
    texts.setting = setting;
    texts.ChooseLanguage(system);
    InterfaceFontLookup lookup;
    lookup.installed = [&](std::string_view face) { return installed.count(std::string(face)) != 0; };
    lookup.lastResort = [] { return std::string(kLatinFallback); };
    return ChooseInterfaceFont(FontNamesOf(*texts.current(), texts.system()), lookup).face;
}

}  // namespace

TEST(InterfaceFontChoice, NamedFacesInOrderThenTheLastResort) {
    constexpr Language kEnglishSystem = Language::English;
    constexpr Language kSimplifiedSystem = Language::SimplifiedChinese;
    constexpr Language kTraditionalSystem = Language::TraditionalChinese;
    const struct {
        int setting;
        Language system;
        std::set<std::string> installed;
        const char* face;
    } cases[] = {
        // Simplified Chinese on an English system with SimSun but not 宋体.
        {1, kEnglishSystem, {"SimSun", "Arial"}, "SimSun"},
        {1, kEnglishSystem, {"宋体", "SimSun"}, "宋体"},
        // English on a Simplified Chinese system without Arial: the system
        // table's faces, then the last resort.
        {0, kSimplifiedSystem, {"宋体", "SimSun"}, "宋体"},
        {0, kSimplifiedSystem, {"SimSun"}, "SimSun"},
        {0, kSimplifiedSystem, {}, kLatinFallback},
        {0, kSimplifiedSystem, {"Arial", "宋体"}, "Arial"},
        // English on a Traditional Chinese system.
        {0, kTraditionalSystem, {"Microsoft JhengHei"}, "Microsoft JhengHei"},
        // Traditional Chinese with none of its faces: the last resort.
        {2, kEnglishSystem, {"Arial"}, "Arial"},
        {2, kTraditionalSystem, {}, kLatinFallback},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Choose(c.setting, c.system, c.installed), c.face)
            << "setting " << c.setting << " system " << static_cast<int>(c.system);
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
