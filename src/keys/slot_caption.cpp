#include "keys/slot_caption.h"

#include <array>
#include <optional>
#include <string_view>

#include "keys/utf16_text.h"
#include "macros/event_word.h"
#include "macros/key_name_table.h"

namespace varkel {

namespace {

// Event word j (0 Ctrl, 1 Shift, 2 Alt, 3 Windows) of a shortcut block is
// non-zero when that modifier is part of the shortcut; word 4 is the key.
constexpr std::array<std::string_view, 4> kModifierNames = {"Ctrl", "Shift", "Alt", "Win"};
constexpr int kShortcutKeyEvent = 4;

// Event word i of a block, 0 when the block does not count that many.
uint16_t countedEvent(const FunctionBlock& block, int i) {
    return i < block.eventCount && i < kMaxEvents ? block.events[i].get() : 0;
}

std::string keyNameOfWord(uint16_t word) {
    const uint16_t code = EventWord{word}.keyCode();
    if (code == 0) return {};
    const std::optional<std::string_view> name = KeyNameOfCode(code);
    return name ? std::string(*name) : std::string();
}

std::string repeatedClickCaption(const FunctionBlock& block, const Localisation& texts) {
    const uint16_t buttons = countedEvent(block, 0) & 0xFF;
    int row = kRowLeftClick;
    if (buttons & kMouseRight)
        row = kRowRightClick;
    else if (buttons & kMouseMiddle)
        row = kRowMiddleClick;
    return std::string(texts.LanguageText(row));
}

// The file-name part of a path: the text after the last separator. Paths
// may come from either kind of system, so '\', ':' and '/' all separate.
std::u16string_view fileNamePart(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\:/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

std::string entryCaptionByName(std::string_view name, const Localisation& texts) {
    const FunctionEntry* entry = findFunctionEntry(name);
    return entry ? entryCaption(*entry, texts) : std::string();
}

}  // namespace

std::string shortcutCaption(const FunctionBlock& block) {
    std::string caption;
    auto append = [&caption](std::string_view part) {
        if (part.empty()) return;
        if (!caption.empty()) caption += '+';
        caption += part;
    };
    for (int j = 0; j < 4; ++j)
        if (countedEvent(block, j) != 0) append(kModifierNames[static_cast<std::size_t>(j)]);
    append(keyNameOfWord(countedEvent(block, kShortcutKeyEvent)));
    return caption;
}

std::string repeatedKeyCaption(const FunctionBlock& block) { return keyNameOfWord(countedEvent(block, 0)); }

std::string macroCaption(const FunctionRecord& record) { return utf16ToUtf8(record.header.name.text()); }

std::string slotCaption(const ProfileRecord& record, int slot, const Localisation& texts) {
    if (slot < 0 || slot >= kProgrammableKeys) return {};
    const FunctionRecord& function = record.slots[slot];
    const FunctionBlock& block = function.block;

    std::string caption;
    switch (block.functionType & 0x0F) {
        case kTypeShortcut: caption = shortcutCaption(block); break;
        case kTypeKeyRepeat: caption = repeatedKeyCaption(block); break;
        case kTypeMacro: caption = macroCaption(function); break;
        case kTypeMouseRepeat: return repeatedClickCaption(block, texts);
        default:
            if (block.functionCode == kCodeLaunchProgram) {
                const std::u16string path = record.launchPaths[slot].text();
                caption = utf16ToUtf8(fileNamePart(path));
                return caption.empty() ? entryCaptionByName("AssignLaunch", texts) : caption;
            }
            if (block.functionCode == kCodeSendString) {
                caption = utf16ToUtf8(record.sendStrings[slot].text());
                return caption.empty() ? entryCaptionByName("AssignString", texts) : caption;
            }
            return std::string(texts.LanguageText(block.functionCode));
    }
    // A dialog-built caption can come out empty (a macro without a name, a
    // shortcut block without events); the button then names the function
    // rather than going blank.
    return caption.empty() ? std::string(texts.LanguageText(block.functionCode)) : caption;
}

std::string entryCaption(const FunctionEntry& entry, const Localisation& texts) {
    return std::string(texts.LanguageText(entry.captionRow));
}

std::string subMenuCaption(const FunctionSubMenu& menu, const Localisation& texts) {
    return std::string(texts.LanguageText(menu.captionRow));
}

}  // namespace varkel
