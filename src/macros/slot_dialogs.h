// The assignment menu entries whose function a form of their own fills in:
// the shortcut (HotKey) and the repeated key (KeyboardRepeat) in the
// key-capture dialog, the macro (MacroManagement, and MacroSelect, which
// chooses a macro for the key) in the macro window.
#pragma once

#include <string_view>

#include "profiles/profile_record.h"

namespace varkel {

class KeyCaptureDialog;
class MacroWindow;

// The forms an entry may open.
struct RecordForms {
    MacroWindow& macros;
    KeyCaptureDialog& keys;
};

// Runs the form of menu entry `entry` on `working` (the record the
// assignment made from the key's slot); true when it ended with OK, and
// `working` then holds the result. False, changing nothing, for an entry no
// form serves.
bool RunRecordDialog(const RecordForms& forms, std::string_view entry, FunctionRecord& working);

}  // namespace varkel
