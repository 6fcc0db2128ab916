/*
 * Builds the starting values of a macro and gives bounded access to its event words.
 */
#include "macros/macro_record.h"

#include <algorithm>

namespace varkel {

FunctionBlock MacroTemplate() {
    FunctionBlock block{};
    block.functionType = kMacroFunctionType;
    block.functionCode = kMacroFunctionCode;
    block.repeat = 1;
    block.eventCount = 0;
    block.events[0] = U16LE{{0x0A, 0xC0}};  // 10 ms, not counted
    return block;
}

FunctionRecord DefaultMacroRecord() {
    FunctionRecord record{};
    record.header.repeatCount = 1;
    record.header.delayMode = kDelaysRecorded;
    record.header.fixedDelay.set(20);
    record.header.loopTimes = 1;
    record.block = MacroTemplate();
    return record;
}

// The span points into `block`, so it is good only as long as the block is.
std::span<const U16LE> MacroEvents(const FunctionBlock& block) {
    // The count comes from stored bytes and may exceed the array: 200 is read as 125, 3 stays 3.
    const std::size_t n = std::min<std::size_t>(block.eventCount, kMaxEvents);
    return {block.events, n};
}

}  // namespace varkel
