// The assignment menu entries whose function the macro window's form fills
// in: the shortcut (HotKey), the repeated key (KeyboardRepeat) and the macro
// (MacroManagement, and MacroSelect, which chooses a macro for the key).
#pragma once

#include <string_view>

#include "profiles/profile_record.h"

namespace varkel {

class MacroWindow;

// Runs the form in the mode of menu entry `entry` on `working` (the record
// the assignment made from the key's slot); true when it ended with OK, and
// `working` then holds the result. False, changing nothing, for an entry the
// form does not serve.
bool RunRecordDialog(MacroWindow& window, std::string_view entry, FunctionRecord& working);

}  // namespace varkel
