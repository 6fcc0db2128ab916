// The caption a programmable key's button shows for the function in its
// slot, and the captions of the assignment menu.
#pragma once

#include <string>

#include "i18n/language_tables.h"
#include "keys/function_catalogue.h"
#include "profiles/profile_record.h"

namespace varkel {

// Language rows of the mouse-button names of a repeated click.
constexpr int kRowLeftClick = 180;
constexpr int kRowRightClick = 181;
constexpr int kRowMiddleClick = 182;

// Caption of slot `slot` (0 to 3) of `record`; empty for another slot.
std::string slotCaption(const ProfileRecord& record, int slot, const Localisation& texts);

// What the shortcut dialog shows for a block: the names of the pressed
// modifiers and of the key, joined with "+".
std::string shortcutCaption(const FunctionBlock& block);
// What the repeated-key dialog shows: the name of the repeated key.
std::string repeatedKeyCaption(const FunctionBlock& block);
// What the macro window shows: the macro's name.
std::string macroCaption(const FunctionRecord& record);

// Menu caption of an entry or a sub-menu.
std::string entryCaption(const FunctionEntry& entry, const Localisation& texts);
std::string subMenuCaption(const FunctionSubMenu& menu, const Localisation& texts);

}  // namespace varkel
