// What choosing an entry of the assignment menu stores in a programmable
// key's slot. Entries that need data from the user first ask for it through
// the dialogs handed in; everything else copies the entry's template.
#pragma once

#include <functional>
#include <string>

#include "i18n/language_tables.h"
#include "keys/function_catalogue.h"
#include "profiles/profile_record.h"

namespace varkel {

// Description files of the text dialog for the two slot texts.
inline constexpr char kLaunchDialogSkin[] = "skin_lanuch_program.ini";
inline constexpr char kSendStringDialogSkin[] = "skin_send_string.ini";

// What the text dialog is opened with for a slot's launch path or text.
struct TextDialogRequest {
    std::string skinFile;
    std::u16string text;  // the box's initial text
    std::string title;
    std::string hint;
    std::string secondHint;
    bool pathNamesFile = false;  // the text is a program's path: OK warns when no file has it
};

struct AssignmentDialogs {
    // Shows the text dialog; on OK returns true with the box's text in `text`.
    std::function<bool(const TextDialogRequest& request, std::u16string& text)> runTextDialog;
    // Runs the shortcut dialog, the repeated-key dialog or the macro window
    // (by entry name) on the working record; true when it ended with OK.
    // Unset: those entries change nothing.
    std::function<bool(const FunctionEntry& entry, int slot, FunctionRecord& working)> runRecordDialog;
};

// Entries whose function data come from a dialog working on a whole record.
bool needsRecordDialog(const FunctionEntry& entry);

// Stores the function of `entry` in slot `slot` (0 to 3) of `record`; true
// when the slot was changed.
bool assignFunction(ProfileRecord& record, const FunctionEntry& entry, int slot, const Localisation& texts,
                    const AssignmentDialogs& dialogs);

}  // namespace varkel
