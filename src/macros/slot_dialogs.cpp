/*
 * Compares the menu entry with fixed names, hands the record to the matching form's run method and
 * turns its dialog result into a bool.
 */
#include "macros/slot_dialogs.h"

#include "macros/key_capture_dialog.h"
#include "macros/macro_window.h"

namespace varkel {

bool RunRecordDialog(const RecordForms& forms, std::string_view entry, FunctionRecord& working) {
    // Starting from Cancel makes an unmatched entry return false.
    DialogResult result = DialogResult::Cancel;
    if (entry == "HotKey") result = forms.keys.runShortcut(working);
    else if (entry == "KeyboardRepeat") result = forms.keys.runRepeatedKey(working);
    else if (entry == "MacroManagement" || entry == "MacroSelect") result = forms.macros.runMacroManager(working);
    return result == DialogResult::Ok;
}

}  // namespace varkel
