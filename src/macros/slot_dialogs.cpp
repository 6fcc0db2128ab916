#include "macros/slot_dialogs.h"

#include "macros/macro_window.h"

namespace varkel {

namespace {

constexpr std::string_view kHotKey = "HotKey";
constexpr std::string_view kKeyboardRepeat = "KeyboardRepeat";
constexpr std::string_view kMacroManagement = "MacroManagement";
// Chooses a macro for the key, which the macro window does as well.
constexpr std::string_view kMacroSelect = "MacroSelect";

}  // namespace

bool NeedsMacroWindow(std::string_view entry) {
    return entry == kHotKey || entry == kKeyboardRepeat || entry == kMacroManagement || entry == kMacroSelect;
}

std::optional<bool> AssignWithMacroWindow(MacroWindow& window, std::string_view entry, FunctionRecord& slot,
                                          const FunctionBlock& functionTemplate) {
    if (!NeedsMacroWindow(entry)) return std::nullopt;
    FunctionRecord working{};
    if (entry == kKeyboardRepeat) working.block = slot.block;
    else working = slot;
    if (working.block.functionCode != functionTemplate.functionCode) working.block = functionTemplate;

    int result = kDialogCancel;
    if (entry == kHotKey) result = window.runShortcut(working);
    else if (entry == kKeyboardRepeat) result = window.runRepeatedKey(working);
    else result = window.runMacroManager(working);
    if (result != kDialogOk) return false;
    slot = working;
    return true;
}

}  // namespace varkel
