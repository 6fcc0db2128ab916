// Macro files: validation of any bytes, and the description of any macro.
// The first byte of an input picks the macro that is described and the rest
// is the file: describing all hundred records on every run would be far more
// work per run than reading the file.
#include <algorithm>
#include <cstring>

#include "cli/record_json.h"
#include "macros/macro_file.h"

using namespace varkel;

namespace {

// Descriptions are built from UTF-16 fields and fixed texts, so they are
// valid UTF-8: dump() throws otherwise.
void Describe(const nlohmann::ordered_json& description) { (void)description.dump(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const Localisation texts = EnglishTexts();
    const uint8_t pick = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    // The file as it stands is accepted only at its exact size, with a count
    // of at most 100 and its checksum right, and then copied unchanged.
    const MacroFileContents read = ParseMacroFile(bytes);
    if (read.valid() && (bytes.size() != kMacroFileSize || read.count() > kMaxMacros ||
                         std::memcmp(read.image.bytes(), bytes.data(), kMacroFileSize) != 0))
        __builtin_trap();

    // The same bytes as a file (cut, or filled up with zeros) with the
    // checksum made right are accepted unchanged unless the count is too high.
    MacroFileImage image{};
    std::memcpy(image.bytes(), bytes.data(), std::min(bytes.size(), kMacroFileSize));
    image.checksum.set(MacroFileChecksum(image));
    const MacroFileContents file = ParseMacroFile(std::span<const uint8_t>(image.bytes(), kMacroFileSize));
    if (file.valid() != (image.count.get() <= kMaxMacros)) __builtin_trap();
    if (file.valid() && std::memcmp(file.image.bytes(), image.bytes(), kMacroFileSize) != 0) __builtin_trap();

    Describe(MacroFileFieldsJson(file));
    // A file with no macros, or one that is refused, still has records.
    if (file.count() > 0)
        Describe(MacroJson(file, pick % file.count(), texts));
    else
        Describe(FunctionRecordJson(image.records[pick % kMaxMacros], texts));
    return 0;
}
