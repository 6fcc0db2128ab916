#include "device/macro_import.h"

namespace varkel::device {

bool ImportMacroFromKeyboard(MacroTable& macros, FunctionRecord& slot) {
    // Changes made in the macro window without confirming are dropped here.
    macros.loadMacroFile(false);
    const int found = macros.findMacroByEvents(slot.block);
    if (found >= 0) {
        slot = macros.record(found);
        return true;
    }
    const auto name = macros.firstFreeName(kImportedMacroNamePattern);
    if (!name) return false;
    const int row = macros.addMacro();
    if (row < 0) return false;
    macros.workingRecord.block = slot.block;
    if (!macros.renameMacro(row, *name)) return false;
    macros.saveMacroFile();
    slot = macros.record(row);
    return true;
}

}  // namespace varkel::device
