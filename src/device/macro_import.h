// A macro found in a key slot of the keyboard that the macro library does
// not hold is added to the library, so the user can see and edit it.
#pragma once

#include "macros/macro_table.h"
#include "profiles/profile_record.h"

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

}  // namespace varkel::device
