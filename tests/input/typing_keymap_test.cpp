// The keymap a virtual keyboard types a text with: compiled back with
// libxkbcommon, each character's key must give exactly that character.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <set>

#include "platform/input/character_keysym.h"
#include "platform/input/typing_keymap.h"

using namespace varkel::platform;

namespace {

constexpr uint32_t kEvdevOffset = 8;

struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES),
                                                                      &xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, &xkb_keymap_unref};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{nullptr, &xkb_state_unref};

    explicit Compiled(const std::string& text) {
        keymap.reset(xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap) state.reset(xkb_state_new(keymap.get()));
    }
    // The character a key gives with no modifier down.
    char32_t character(uint32_t evdevKey) const {
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(state.get(), evdevKey + kEvdevOffset);
        return CharacterOfKeysym(sym);
    }
};

TEST(TypingKeymap, EveryCharacterComesFromItsOwnKeyWithoutModifiers) {
    const std::u32string text = U"Héllo, wörld – 世界 ✓ 😀\n\tAa";
    const TypingKeymap built = BuildTypingKeymap(text);
    ASSERT_FALSE(built.text.empty());
    ASSERT_EQ(built.keys.size(), text.size());
    // A keymap that needs no include files: the receiving program may have none.
    EXPECT_EQ(built.text.find("include"), std::string::npos);
    const Compiled compiled(built.text);
    ASSERT_TRUE(compiled.state);
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(compiled.character(built.keys[i]), text[i]) << "character " << i;
    // A repeated character reuses its key; upper and lower case are two keys.
    EXPECT_EQ(built.keys[2], built.keys[3]);
    EXPECT_NE(built.keys[text.size() - 1], built.keys[text.size() - 2]);
}

TEST(TypingKeymap, CharactersThatCannotBeTypedGetNoKey) {
    const TypingKeymap built = BuildTypingKeymap(U"a\x07" U"b\x7F");
    ASSERT_EQ(built.keys.size(), 4u);
    EXPECT_NE(built.keys[0], 0u);
    EXPECT_EQ(built.keys[1], 0u);
    EXPECT_NE(built.keys[2], 0u);
    EXPECT_EQ(built.keys[3], 0u);
}

TEST(TypingKeymap, ATextWithMoreDistinctCharactersThanKeysIsTakenInParts) {
    std::u32string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + kTypingKeymapKeys + 10; ++c) text += c;
    text = U"ab" + text;
    const TypingKeymap first = BuildTypingKeymap(text);
    ASSERT_EQ(first.keys.size(), kTypingKeymapKeys);
    const std::set<uint32_t> keys(first.keys.begin(), first.keys.end());
    EXPECT_EQ(keys.size(), kTypingKeymapKeys);
    // The highest key is still one that programs speaking X11 can take.
    EXPECT_LE(*keys.rbegin() + kEvdevOffset, 255u);
    const Compiled compiled(first.text);
    ASSERT_TRUE(compiled.state);
    EXPECT_EQ(compiled.character(first.keys.back()), text[kTypingKeymapKeys - 1]);

    const TypingKeymap rest = BuildTypingKeymap(std::u32string_view(text).substr(first.keys.size()));
    EXPECT_EQ(rest.keys.size(), text.size() - kTypingKeymapKeys);
}

}  // namespace
