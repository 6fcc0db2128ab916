// A macro is a FunctionRecord: the same 295 bytes a profile keeps for each
// programmable key. These are the values a macro starts from and the helpers
// that read its fields safely.
#pragma once

#include <cstdint>
#include <span>

#include "macros/event_word.h"
#include "profiles/profile_record.h"

namespace varkel {

constexpr uint8_t kMacroFunctionType = 8;
constexpr uint8_t kMacroFunctionCode = 7;   // "Assign Macro" in the language table
constexpr uint8_t kLoopUntilPressBit = 0x80;  // in functionType

// delayMode bits.
constexpr uint8_t kDelaysRecorded = 0x01;
constexpr uint8_t kFixedDelay = 0x02;

constexpr int kMacroNameLength = 15;  // characters before the terminating unit

// The block a new macro gets: type 8, code 7, repeat 1, no events, and an
// uncounted 10 ms delay in the first event slot.
FunctionBlock MacroTemplate();

// All zero but repeatCount 1, delays recorded, fixed delay 20 ms, loop mode
// "repeat N times", block = MacroTemplate(); empty name.
FunctionRecord DefaultMacroRecord();

// The significant event words of a block: the first eventCount, never more
// than the 125 the block holds, whatever the count byte says.
std::span<const U16LE> MacroEvents(const FunctionBlock& block);

}  // namespace varkel
