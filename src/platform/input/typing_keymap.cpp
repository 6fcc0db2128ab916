/*
 * Builds a throwaway XKB keymap for a text and the list of key codes that type it. One pass over
 * the characters assigns keycodes in order of first appearance and collects the symbol lines; the
 * keycode section is then written to match, and xkbcommon compiles the whole. The keys mean
 * something only together with the keymap from the same call.
 */
#include "platform/input/typing_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <unordered_map>

#include "platform/input/character_keysym.h"

namespace varkel::platform {

namespace {

constexpr uint32_t kFirstKeycode = 9;
constexpr uint32_t kEvdevOffset = 8;

struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

std::string KeysymName(xkb_keysym_t sym) {
    char name[64] = {};
    xkb_keysym_get_name(sym, name, sizeof name);
    return name;
}

}  // namespace

TypingKeymap BuildTypingKeymap(std::u32string_view text) {
    TypingKeymap out;
    std::unordered_map<unsigned long, uint32_t> keyOf;  // keysym -> XKB keycode
    std::string symbols;
    for (char32_t c : text) {
        const unsigned long sym = KeysymOfCharacter(c);
        // The 0 keeps `keys` in step with the text, one entry per character, without using up a
        // keycode.
        if (sym == 0) {
            out.keys.push_back(0);
            continue;
        }
        auto it = keyOf.find(sym);
        if (it == keyOf.end()) {
            // Stops at the first character that needs a 248th key; repeats of known characters
            // still fit until then. The size of `keys` tells the caller how much of the text was
            // taken.
            if (keyOf.size() == kTypingKeymapKeys) break;
            // "abba" gives keycodes 9, 10, 10, 9 and so the keys 1, 2, 2, 1. The last of 247 keys
            // gets 9 + 246 = 255, the maximum declared below.
            const uint32_t keycode = kFirstKeycode + static_cast<uint32_t>(keyOf.size());
            it = keyOf.emplace(sym, keycode).first;
            symbols += "  key <I" + std::to_string(keycode) + "> { [ " + KeysymName(static_cast<xkb_keysym_t>(sym)) +
                       " ] };\n";
        }
        out.keys.push_back(it->second - kEvdevOffset);
    }

    std::string keycodes;
    for (uint32_t k = kFirstKeycode; k < kFirstKeycode + keyOf.size(); ++k)
        keycodes += "  <I" + std::to_string(k) + "> = " + std::to_string(k) + ";\n";
    // Has to be complete in itself, since the context below has no include paths. ONE_LEVEL is
    // therefore defined here: it is the type XKB gives to a key with a single symbol.
    const std::string source = "xkb_keymap {\n"
                               "xkb_keycodes \"varkel-typing\" {\n  minimum = 8;\n  maximum = 255;\n" + keycodes + "};\n"
                               "xkb_types \"varkel-typing\" {\n  type \"ONE_LEVEL\" {\n    modifiers = none;\n"
                               "    level_name[Level1] = \"Any\";\n  };\n};\n"
                               "xkb_compatibility \"varkel-typing\" { };\n"
                               "xkb_symbols \"varkel-typing\" {\n" + symbols + "};\n"
                               "};\n";

    // Compiled here and sent as compiled, so the receiving programs read
    // exactly the keymap that was checked.
    const std::unique_ptr<xkb_context, ContextFree> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    // From here on a failure leaves `text` empty while `keys` is already filled, so callers must
    // test `text` first.
    if (!context) return out;
    const std::unique_ptr<xkb_keymap, KeymapFree> keymap(
        xkb_keymap_new_from_string(context.get(), source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return out;
    if (char* compiled = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1)) {
        out.text = compiled;
        free(compiled);
    }
    return out;
}

}  // namespace varkel::platform
