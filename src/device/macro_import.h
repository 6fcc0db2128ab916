// A macro found in a key slot of the keyboard that the macro library does
// not hold is added to the library, so the user can see and edit it.
#pragma once

#include <vector>

#include "macros/macro_table.h"
#include "profiles/profile_set.h"

namespace varkel::device {

// Name pattern of imported macros: [00000] to [00099].
constexpr char kImportedMacroNamePattern[] = "[%05d]";

// Reloads the macro file, then makes `slot` (whose block came from the
// keyboard) a copy of the library macro with the same events, or adds its
// block to the library under the first free imported name, saves the file
// and makes the slot a copy of the new macro. When the library is full or
// every name is taken, the slot keeps its block and header. Returns whether
// the slot became a library macro.
bool ImportMacroFromKeyboard(MacroTable& macros, FunctionRecord& slot);

// Imports that wait while the macro window edits the library: an import
// reloads the library, which would change the macro being edited under the
// user's hands. A waiting slot keeps the keyboard's block meanwhile.
class MacroImportQueue {
public:
    void hold() { ++holds_; }
    void release() {
        if (holds_ > 0) --holds_;
    }
    bool held() const { return holds_ > 0; }
    bool waiting() const { return !waiting_.empty(); }

    // Imports slot `key` of profile `profile` now, or while held notes it for
    // later and leaves the slot as it is.
    void importOrWait(MacroTable& macros, ProfileSet& profiles, int profile, int key);
    // Imports the waiting slots that still hold the block they waited with
    // (a slot the user has assigned since is left alone). Returns the
    // profiles whose slots changed, one bit each.
    int importWaiting(MacroTable& macros, ProfileSet& profiles);

private:
    struct Waiting {
        int profile;
        int key;
        FunctionBlock block;
    };
    std::vector<Waiting> waiting_;
    int holds_ = 0;
};

}  // namespace varkel::device
