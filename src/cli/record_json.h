// JSON descriptions of profile records and macro files, field by field, for
// varkelctl. Every field is read through the record's own bounds (event
// counts above 125 are cut), so any bytes can be described.
#pragma once

#include <nlohmann/json.hpp>

#include "i18n/language_tables.h"
#include "macros/macro_file.h"
#include "profiles/profile_record.h"

namespace varkel {

// A profile record: texts, slots with their functions and captions, the
// settings block, the colour maps, the tail and whether each checksum holds.
nlohmann::ordered_json ProfileRecordJson(const ProfileRecord& record, const Localisation& texts);

// A macro file: validity, count and each macro with its events.
nlohmann::ordered_json MacroFileJson(const MacroFileContents& file, const Localisation& texts);

// One function record: the macro header and the function block.
nlohmann::ordered_json FunctionRecordJson(const FunctionRecord& record, const Localisation& texts);

// The English texts the tool uses for captions.
Localisation EnglishTexts();

}  // namespace varkel
