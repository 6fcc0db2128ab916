#include "macros/slot_dialogs.h"

#include "macros/macro_window.h"

namespace varkel {

bool RunRecordDialog(MacroWindow& window, std::string_view entry, FunctionRecord& working) {
    int result = kDialogCancel;
    if (entry == "HotKey") result = window.runShortcut(working);
    else if (entry == "KeyboardRepeat") result = window.runRepeatedKey(working);
    else if (entry == "MacroManagement" || entry == "MacroSelect") result = window.runMacroManager(working);
    return result == kDialogOk;
}

}  // namespace varkel
