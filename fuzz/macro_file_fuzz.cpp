// Macro files: validation of any bytes, and the description of any table.
#include <cstring>
#include <memory>

#include "cli/record_json.h"
#include "macros/macro_file.h"

using namespace varkel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Localisation texts = EnglishTexts();
    const auto parsed = std::make_unique<MacroFileContents>(ParseMacroFile(std::span<const uint8_t>(data, size)));
    if (parsed->valid()) {
        if (size != kMacroFileSize || parsed->count() > kMaxMacros) __builtin_trap();
        (void)MacroFileJson(*parsed, texts).dump();
    }

    // Each 295-byte piece of the input, described as a function record.
    for (size_t offset = 0; offset + sizeof(FunctionRecord) <= size && offset < 4 * sizeof(FunctionRecord);
         offset += sizeof(FunctionRecord)) {
        FunctionRecord record;
        std::memcpy(&record, data + offset, sizeof record);
        (void)FunctionRecordJson(record, texts).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    return 0;
}
