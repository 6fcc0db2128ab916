// The catalogue of built-in functions of the programmable keys: the entries
// of the assignment menu in menu order, each with the complete function
// block that choosing it stores, and the matching of a block read back from
// the keyboard to its entry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "profiles/profile_record.h"

namespace varkel {

// Function codes with a meaning beyond the caption row.
constexpr uint8_t kCodeAssignMacro = 7;
constexpr uint8_t kCodeLaunchProgram = 76;
constexpr uint8_t kCodeSendString = 101;

// A sub-menu of the assignment menu. Sub-menus have no template.
struct FunctionSubMenu {
    std::string_view name;
    bool shown;
    int captionRow;  // language-table row of its caption
};

// A leaf entry of the assignment menu.
struct FunctionEntry {
    std::string_view name;
    std::string_view parent;  // the sub-menu it sits in; empty at top level
    bool shown;               // hidden entries are matched but never shown
    int captionRow;           // language-table row of the menu caption
    const FunctionBlock* functionTemplate;
};

// The menu lists 65 entries; MacroSelect and MacroManagement share one
// template, so there are 64 distinct templates.
constexpr int kFunctionEntryCount = 65;

// The 65 leaf entries in menu order; the entries of a sub-menu follow one
// another, so this is also the depth-first order of the menu.
std::span<const FunctionEntry, kFunctionEntryCount> functionEntries();
// The seven sub-menus, in the order they open in the menu.
std::span<const FunctionSubMenu> functionSubMenus();

// The entry named `name`, or nullptr.
const FunctionEntry* findFunctionEntry(std::string_view name);

// The template of the first entry, in menu order and hidden entries
// included, whose type (low 7 bits), repeat, event count and counted events
// equal the block's; nullptr when none matches.
const FunctionBlock* findFunctionTemplate(const FunctionBlock& block);

// Gives a block read back from the keyboard without a function code the
// code of its matching template. True when the code was restored; a block
// that already has a code is never touched.
bool restoreFunctionCode(FunctionBlock& block);

}  // namespace varkel
