/*
 * Turns profile records and macro files into ordered JSON. ProfileRecordJson and MacroFileJson are
 * the outer builders, and both send each function record through FunctionRecordJson,
 * FunctionBlockJson and EventJson. Captions come from the Localisation passed down from the
 * caller. Raw numbers are mostly printed beside their decoded meaning, and stored checksums beside
 * computed ones, so that unusual or inconsistent records can still be shown. The records are only
 * read.
 */
#include "cli/record_json.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "keys/function_catalogue.h"
#include "keys/slot_caption.h"
#include "keys/utf16_text.h"
#include "macros/event_word.h"
#include "macros/macro_record.h"

namespace varkel {

namespace {

using json = nlohmann::ordered_json;

// The effect number is added to this row to find its caption: effect 3 has its text in row 128.
constexpr int kEffectCaptionRow = 125;

// `digits` is the least width, filled up with zeros, and does not cut longer values: Hex(0x1F, 4)
// gives "0x001F".
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Two digits for each channel, in upper case: 255, 128, 0 gives "#FF8000".
std::string ColourText(const Rgb& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

// The pointer carries no length, so `n` must not exceed the size of the caller's array.
json ColourListJson(const Rgb* colours, int n) {
    json list = json::array();
    for (int i = 0; i < n; ++i) list.push_back(ColourText(colours[i]));
    return list;
}

template <std::size_t Units>
std::string Text(const Utf16Field<Units>& field) {
    return utf16ToUtf8(field.text());
}

// The members of `from` added to the object `to` without copying them.
void MoveMembers(json&& from, json& to) {
    // A member that `to` already has is overwritten in its place; new ones are added at the end in
    // their old order. `from` is left with emptied values and is not to be read again.
    for (auto& member : from.items()) to[member.key()] = std::move(member.value());
}

// The numbers are compared, not their texts. Stored 0x1234 against computed 0x1235 gives "valid":
// false, and both values stay visible.
json ChecksumJson(uint16_t stored, uint16_t computed) {
    return {{"stored", Hex(stored, 4)}, {"computed", Hex(computed, 4)}, {"valid", stored == computed}};
}

// A type outside the known ones still prints as "unknown"; its number stands beside it in the
// "type" field.
std::string_view TypeName(uint8_t type) {
    switch (type) {
        case kTypeMouse: return "mouse";
        case kTypeMouseRepeat: return "mouseRepeat";
        case kTypeShortcut: return "shortcut";
        case kTypeKeyRepeat: return "keyRepeat";
        case kTypeMultimedia: return "multimedia";
        case kTypeEditing: return "editing";
        case kTypeWindow: return "window";
        case kTypeMacro: return "macro";
        case kTypeSpecial: return "special";
        default: return "unknown";
    }
}

// The switch has no default, so that a compiler can warn when a new kind is missing here. Reserved
// and values outside the enumeration reach the last return.
std::string_view KindName(EventKind kind) {
    switch (kind) {
        case EventKind::Press: return "press";
        case EventKind::Release: return "release";
        case EventKind::Delay: return "delay";
        case EventKind::Reserved: break;
    }
    return "reserved";
}

std::string_view ClassName(EventClass keyClass) {
    switch (keyClass) {
        case EventClass::Keyboard: return "keyboard";
        case EventClass::Consumer: return "consumer";
        case EventClass::Mouse: return "mouse";
        case EventClass::Reserved: break;
    }
    return "reserved";
}

// The fields depend on the kind: a delay has "ms", a press or release has "class" and "key", and a
// reserved word has neither. Readers have to look at "kind" first.
json EventJson(EventWord word) {
    json event = {{"word", Hex(word.value, 4)}, {"kind", KindName(word.kind())}};
    if (word.isDelay()) {
        event["ms"] = word.delayMs();
    } else if (word.isPressOrRelease()) {
        event["class"] = ClassName(word.keyClass());
        event["key"] = Hex(word.key(), 3);
    }
    // Words the macro editor would not show have no name.
    const auto row = DescribeEvent(word);
    // Both branches are wrapped in json because the conditional operator needs one common type for
    // a text and a null.
    event["name"] = row ? json(row->caption) : json(nullptr);
    return event;
}

// Entries are matched by the address of their template and not by its contents, so
// findFunctionTemplate has to return a pointer to the same objects that functionEntries() refers
// to. The result is empty when no template matches or no entry uses it, and the caller prints that
// as null.
std::string_view MenuEntryOf(const FunctionBlock& block) {
    const FunctionBlock* matched = findFunctionTemplate(block);
    if (!matched) return {};
    for (const FunctionEntry& entry : functionEntries())
        if (entry.functionTemplate == matched) return entry.name;
    return {};
}

json FunctionBlockJson(const FunctionBlock& block, const Localisation& texts) {
    json events = json::array();
    for (const U16LE& word : MacroEvents(block)) events.push_back(EventJson(EventWord{word.get()}));
    // The type is taken through type() while the loop flag is tested on the raw functionType,
    // which is why the two appear as separate fields.
    const uint8_t type = block.type();
    const std::string_view entry = MenuEntryOf(block);
    return {
        {"type", type},
        {"typeName", TypeName(type)},
        {"loopUntilPressFlag", (block.functionType & kLoopUntilPressBit) != 0},
        {"code", block.functionCode},
        {"codeText", texts.LanguageText(block.functionCode)},
        {"menuEntry", entry.empty() ? json(nullptr) : json(entry)},
        {"repeat", block.repeat},
        {"eventCount", block.eventCount},
        {"events", std::move(events)},
    };
}

// The plane is stored row after row and must hold kLedRows * kLedColumns bytes; row 2 starts at 2
// * kLedColumns. Widening to int makes each byte a plain JSON number.
json PlaneJson(const uint8_t* plane) {
    json rows = json::array();
    for (int row = 0; row < kLedRows; ++row)
        rows.push_back(std::vector<int>(plane + row * kLedColumns, plane + (row + 1) * kLedColumns));
    return rows;
}

}  // namespace

json SettingsBlockJson(const SettingsBlock& s, const Localisation& texts) {
    // An effect number from a record can be out of range. It then gets a null name, where the sum
    // would otherwise pick the caption of some unrelated row.
    const auto effectName = [&](int id) {
        return (id >= 0 && id < kEffectCount) ? json(texts.LanguageText(kEffectCaptionRow + id)) : json(nullptr);
    };
    json slotEffects = json::array();
    for (uint8_t id : s.slotEffect) slotEffects.push_back({{"id", id}, {"name", effectName(id)}});
    json params = json::array();
    for (int t = 0; t < kEffectCount; ++t)
        params.push_back({{"effect", t},
                          {"name", effectName(t)},
                          {"colourIndex", s.effectParams[t].colourIndex},
                          {"speed", s.effectParams[t].speed}});
    // Only some effects have a colour list. The key is the number of the effect a list belongs to,
    // taken from kEffectColourListEffects, and not the position of the list.
    json colours = json::object();
    for (int list = 0; list < 6; ++list)
        colours[std::to_string(kEffectColourListEffects[list])] = ColourListJson(s.effectColours[list], 7);
    // The whole value is printed as well as its decoded bits, so that bits without a name here are
    // not lost.
    const uint8_t options = s.gameModeOptions;
    return {
        {"gameMode", s.gameMode},
        {"gameModeOptions",
         {{"value", Hex(options, 2)},
          {"disableShiftTab", (options & kDisableShiftTab) != 0},
          {"disableAltTab", (options & kDisableAltTab) != 0},
          {"disableAltF4", (options & kDisableAltF4) != 0},
          {"swapWasdArrows", (options & kSwapWasdArrows) != 0},
          {"swapMacroKeysF1F4", (options & kSwapMacroKeysF1F4) != 0}}},
        {"brightness", s.brightness},
        {"lightEnable", s.lightEnable},
        {"activeLightSlot", s.activeLightSlot},
        {"slotEffect", slotEffects},
        {"rolloverMode", s.rolloverMode},
        {"effectParams", params},
        {"effectColours", colours},
        {"twoColours", ColourListJson(s.twoColours, 2)},
    };
}

// Each channel has a plane of its own; the colour of one key is read from the same row and column
// in all three.
json KeyColourMapJson(const KeyColourMap& map) {
    return {{"red", PlaneJson(map.red)}, {"green", PlaneJson(map.green)}, {"blue", PlaneJson(map.blue)}};
}

// Starts from a new Localisation and chooses English explicitly, so the captions in the JSON do
// not follow the language chosen for the window.
Localisation EnglishTexts() {
    Localisation texts;
    texts.setting = static_cast<int>(Language::English);
    texts.ChooseLanguage(Language::English);
    return texts;
}

// Used for the keys of a profile and for the macros of a file alike; the callers merge the two
// members, "macro" and "function", into their own object. "loopUntilPress" comes from the header,
// while "loopUntilPressFlag" in the function part comes from the block, so the two can differ.
json FunctionRecordJson(const FunctionRecord& record, const Localisation& texts) {
    const FunctionHeader& h = record.header;
    return {
        {"macro",
         {{"name", Text(h.name)},
          {"repeatCount", h.repeatCount},
          {"delayMode", h.delayMode},
          {"delaysRecorded", (h.delayMode & kDelaysRecorded) != 0},
          {"fixedDelayMode", (h.delayMode & kFixedDelay) != 0},
          {"fixedDelay", h.fixedDelay.get()},
          {"loopTimes", h.loopTimes},
          {"loopUntilPress", h.loopUntilPress},
          {"loopUntilRelease", h.loopUntilRelease}}},
        {"function", FunctionBlockJson(record.block, texts)},
    };
}

// `key` counts from 0 and must be below kProgrammableKeys, as it indexes several arrays unchecked.
// The label counts from 1: key 0 is "P1".
json ProfileSlotJson(const ProfileRecord& record, int key, const Localisation& texts) {
    const SlotBlock& device = record.slotBlocks[key];
    json slot = {{"key", "P" + std::to_string(key + 1)}, {"caption", slotCaption(record, key, texts)}};
    MoveMembers(FunctionRecordJson(record.slots[key], texts), slot);
    slot["launchPath"] = Text(record.launchPaths[key]);
    slot["sendString"] = Text(record.sendStrings[key]);
    // The device copy of the block is derived from the slot when the
    // profile is sealed; say whether it still matches.
    slot["slotBlockMatchesSlot"] = std::memcmp(&device.block, &record.slots[key].block, sizeof(FunctionBlock)) == 0;
    return slot;
}

json ProfileFieldsJson(const ProfileRecord& record) {
    json customColours = json::array();
    json customParams = json::array();
    // Colours and parameters belong together by light slot: entry 0 of both lists describes the
    // first slot.
    for (int s = 0; s < kLightSlots; ++s) {
        customColours.push_back(ColourListJson(record.customColours[s], 7));
        customParams.push_back({{"colourIndex", record.customParams[s].colourIndex}, {"speed", record.customParams[s].speed}});
    }
    std::string reserved;
    // Hex writes "0x" in front, which substr(2) drops, so the bytes 0x00 and 0x1F join to "001F".
    for (uint8_t b : record.reserved) reserved += Hex(b, 2).substr(2);
    return {
        {"name", Text(record.name)},
        {"programPath", Text(record.programPath)},
        {"reserved", std::move(reserved)},
        {"repeatDelay", record.repeatDelay.get()},
        {"repeatSpeed", record.repeatSpeed.get()},
        {"customColours", std::move(customColours)},
        {"customParams", std::move(customParams)},
    };
}

// Recomputes each checksum from the bytes as they are now. For the slot blocks, settings and key
// colours the sum covers only the data, not the checksum stored next to it.
json ProfileChecksumsJson(const ProfileRecord& record) {
    json slotBlocks = json::array();
    for (const SlotBlock& device : record.slotBlocks)
        slotBlocks.push_back(ChecksumJson(device.checksum.get(), Checksum16(reinterpret_cast<const uint8_t*>(&device.block), sizeof(FunctionBlock))));
    const auto* settingsBytes = reinterpret_cast<const uint8_t*>(&record.settings.block);
    const auto* colourBytes = reinterpret_cast<const uint8_t*>(&record.keyColours.maps);
    return {
        {"record", ChecksumJson(record.checksum.get(), RecordChecksum(record))},
        {"settingsArea", ChecksumJson(record.settings.checksum.get(), Checksum16(settingsBytes, sizeof(SettingsBlock)))},
        {"colourArea", ChecksumJson(record.keyColours.checksum.get(), Checksum16(colourBytes, sizeof record.keyColours.maps))},
        {"slotBlocks", std::move(slotBlocks)},
    };
}

// ordered_json keeps the order of insertion, so the order of the assignments below is the order in
// the output.
json ProfileRecordJson(const ProfileRecord& record, const Localisation& texts) {
    json slots = json::array();
    for (int k = 0; k < kProgrammableKeys; ++k) slots.push_back(ProfileSlotJson(record, k, texts));
    json keyColours = json::array();
    for (const KeyColourMap& map : record.keyColours.maps) keyColours.push_back(KeyColourMapJson(map));
    // The short fields first, so that they are not buried under the maps.
    json out = ProfileFieldsJson(record);
    out["slots"] = std::move(slots);
    out["settings"] = SettingsBlockJson(record.settings.block, texts);
    out["keyColours"] = std::move(keyColours);
    out["checksums"] = ProfileChecksumsJson(record);
    return out;
}

// Leaves the macros themselves out, so the state of a file can be shown without listing its
// contents.
json MacroFileFieldsJson(const MacroFileContents& file) {
    return {
        {"valid", file.valid()},
        {"count", file.count()},
        {"checksum", ChecksumJson(file.image.checksum.get(), MacroFileChecksum(file.image))},
    };
}

// `index` must be from 0 to count() - 1 and is not checked here. It is set first, so that it leads
// the members merged in after it.
json MacroJson(const MacroFileContents& file, int index, const Localisation& texts) {
    json macro = {{"index", index}};
    MoveMembers(FunctionRecordJson(file.macros()[static_cast<std::size_t>(index)], texts), macro);
    return macro;
}

// A file with no macros gives an empty "macros" list, not a missing field.
json MacroFileJson(const MacroFileContents& file, const Localisation& texts) {
    json macros = json::array();
    for (int index = 0; index < file.count(); ++index) macros.push_back(MacroJson(file, index, texts));
    json out = MacroFileFieldsJson(file);
    out["macros"] = std::move(macros);
    return out;
}

}  // namespace varkel
