// JSON descriptions of profile records and macro files, field by field, for
// varkelctl. Every field is read through the record's own bounds (event
// counts above 125 are cut), so any bytes can be described.
#pragma once

#include <nlohmann/json.hpp>

#include "i18n/language_tables.h"
#include "macros/macro_file.h"
#include "profiles/profile_record.h"

namespace varkel {

// A profile record: its short fields, slots with their functions and
// captions, the settings block, the colour maps and whether each checksum
// holds. It is made of the parts below, which can also be had one at a time.
nlohmann::ordered_json ProfileRecordJson(const ProfileRecord& record, const Localisation& texts);

// Name, program path, reserved bytes, repeat values and custom lighting.
nlohmann::ordered_json ProfileFieldsJson(const ProfileRecord& record);
// Programmable key `key` (0 to 3): caption, function record, launch path,
// send string and whether its slot block still matches.
nlohmann::ordered_json ProfileSlotJson(const ProfileRecord& record, int key, const Localisation& texts);
nlohmann::ordered_json SettingsBlockJson(const SettingsBlock& settings, const Localisation& texts);
// One per-key colour map: red, green and blue planes as rows of columns.
nlohmann::ordered_json KeyColourMapJson(const KeyColourMap& map);
// Stored and computed checksums of the record, its areas and slot blocks.
nlohmann::ordered_json ProfileChecksumsJson(const ProfileRecord& record);

// A macro file: validity, count and each macro with its events, made of the
// file's own fields and one MacroJson per macro.
nlohmann::ordered_json MacroFileJson(const MacroFileContents& file, const Localisation& texts);
nlohmann::ordered_json MacroFileFieldsJson(const MacroFileContents& file);
// Macro `index` (below the file's count) with its index.
nlohmann::ordered_json MacroJson(const MacroFileContents& file, int index, const Localisation& texts);

// One function record: the macro header and the function block.
nlohmann::ordered_json FunctionRecordJson(const FunctionRecord& record, const Localisation& texts);

// The English texts the tool uses for captions.
Localisation EnglishTexts();

}  // namespace varkel
