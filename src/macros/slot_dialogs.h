// The assignment menu entries whose function needs the macro window's form:
// the shortcut, the repeated key and the macro.
#pragma once

#include <optional>
#include <string_view>

#include "profiles/profile_record.h"

namespace varkel {

class MacroWindow;

// Whether entry `entry` of the assignment menu is filled in by the macro
// window's form.
bool NeedsMacroWindow(std::string_view entry);

// Runs the form for `entry` on a working record made from `slot`: for the
// repeated key only the slot's block on an empty header, otherwise the whole
// slot record; the template's block replaces the working block when the slot
// held another function. On OK the working record becomes the slot. Answers
// whether the slot changed; nullopt for an entry the form does not serve.
std::optional<bool> AssignWithMacroWindow(MacroWindow& window, std::string_view entry, FunctionRecord& slot,
                                          const FunctionBlock& functionTemplate);

}  // namespace varkel
