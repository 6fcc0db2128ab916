/*
 * Turns the block in a key slot into a library macro, at once or, while the queue is held, later.
 * A held import keeps a copy of the block, and importWaiting compares the slot with that copy
 * before it imports. It does not test held() itself, so the hold must be released first.
 */
#include "device/macro_import.h"

#include <cstring>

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
    // Saved only once the new macro has its name.
    macros.saveMacroFile();
    slot = macros.record(row);
    return true;
}

void MacroImportQueue::importOrWait(MacroTable& macros, ProfileSet& profiles, int profile, int key) {
    FunctionRecord slot = profiles.stored(profile).slots[key];
    if (!held()) {
        if (ImportMacroFromKeyboard(macros, slot)) profiles.SetKeyboardSlot(profile, key, slot);
        return;
    }
    // A key waits at most once, with its newest block.
    std::erase_if(waiting_, [&](const Waiting& w) { return w.profile == profile && w.key == key; });
    waiting_.push_back({profile, key, slot.block});
}

int MacroImportQueue::importWaiting(MacroTable& macros, ProfileSet& profiles) {
    int changed = 0;
    for (const Waiting& w : waiting_) {
        FunctionRecord slot = profiles.stored(w.profile).slots[w.key];
        if (std::memcmp(&slot.block, &w.block, sizeof(FunctionBlock)) != 0) continue;
        if (!ImportMacroFromKeyboard(macros, slot)) continue;
        profiles.SetKeyboardSlot(w.profile, w.key, slot);
        // Changes in profiles 0 and 2 give 1 | 4 = 5.
        changed |= 1 << w.profile;
    }
    waiting_.clear();
    return changed;
}

}  // namespace varkel::device
