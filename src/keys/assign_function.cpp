/*
 * Stores a chosen menu entry in one slot of a profile record by one of three routes: the text
 * dialog for launch and text entries, the record dialog for the entries that need it, and a plain
 * template copy for the rest. A cancelled dialog or an unset callback returns false and leaves the
 * slot's function block as it was. Routes are picked by entry name, so the names compared here
 * must match those in the catalogue.
 */
#include "keys/assign_function.h"

#include <cstring>

#include "i18n/language_rows.h"
#include "keys/slot_caption.h"

namespace varkel {

namespace {

// Replaces the complete block, function code and events included, so slot-specific values have to
// be written after this call.
void copyTemplate(FunctionBlock& block, const FunctionEntry& entry) {
    std::memcpy(&block, entry.functionTemplate, sizeof(FunctionBlock));
}

// The launch and text entries: the dialog edits the slot's path or text;
// on OK the template goes in with the slot added to its action code.
bool assignSlotText(ProfileRecord& record, const FunctionEntry& entry, int slot, PathField& field,
                    const char* skinFile, int hintRow, const Localisation& texts, const AssignmentDialogs& dialogs) {
    field.terminate();
    if (!dialogs.runTextDialog) return false;
    TextDialogRequest request{skinFile, field.text(), entryCaption(entry, texts),
                              std::string(texts.LanguageText(hintRow)),
                              std::string(texts.LanguageText(text::kNeedsSoftwareNote)),
                              entry.name == "AssignLaunch"};
    std::u16string chosen;
    if (!dialogs.runTextDialog(request, chosen)) return false;
    field.setText(chosen);
    FunctionBlock& block = record.slots[slot].block;
    copyTemplate(block, entry);
    // Must follow the copy, which resets the event to the slot 0 code. For slot 2 the launch code
    // 0x3080 becomes 0x3082 and the text code 0x30C0 becomes 0x30C2.
    block.events[0].set(static_cast<uint16_t>(block.events[0].get() + slot));
    return true;
}

}  // namespace

bool needsRecordDialog(const FunctionEntry& entry) {
    return entry.name == "HotKey" || entry.name == "KeyboardRepeat" || entry.name == "MacroManagement" ||
           entry.name == "MacroSelect";
}

bool assignFunction(ProfileRecord& record, const FunctionEntry& entry, int slot, const Localisation& texts,
                    const AssignmentDialogs& dialogs) {
    if (slot < 0 || slot >= kProgrammableKeys || !entry.functionTemplate) return false;
    if (entry.name == "AssignLaunch")
        return assignSlotText(record, entry, slot, record.launchPaths[slot], kLaunchDialogSkin,
                              text::kEnterOrSelectProgram, texts, dialogs);
    if (entry.name == "AssignString")
        return assignSlotText(record, entry, slot, record.sendStrings[slot], kSendStringDialogSkin,
                              text::kPleaseEnterTheString, texts, dialogs);
    if (needsRecordDialog(entry)) {
        if (!dialogs.runRecordDialog) return false;
        // The dialog edits this copy, and the record takes it over only after OK. For
        // KeyboardRepeat only the block is carried over, so the other parts of the slot's record
        // are stored with their initial values.
        FunctionRecord working{};
        if (entry.name == "KeyboardRepeat")
            working.block = record.slots[slot].block;
        else
            working = record.slots[slot];
        // The slot held another function: the dialog starts from the template.
        if (working.block.functionCode != entry.functionTemplate->functionCode) copyTemplate(working.block, entry);
        if (!dialogs.runRecordDialog(entry, slot, working)) return false;
        record.slots[slot] = working;
        return true;
    }
    copyTemplate(record.slots[slot].block, entry);
    return true;
}

}  // namespace varkel
