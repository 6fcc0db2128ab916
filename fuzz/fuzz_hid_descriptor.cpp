// Report descriptors come from devices we do not control (hidraw sysfs, and
// HELLO of any virtual device), so the parser must survive any bytes, and
// what it reports must hang together.
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckType(const std::map<uint8_t, int>& lengths, const std::vector<uint8_t>& ids, int longest) {
    int max = 0;
    std::vector<uint8_t> expectedIds;
    for (const auto& [id, length] : lengths) {
        Check(length >= (id != 0 ? 1 : 0));
        max = std::max(max, length);
        if (id != 0) expectedIds.push_back(id);
    }
    Check(max == longest);
    Check(ids == expectedIds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const varkel::hid::ParsedDescriptor parsed = varkel::hid::ParseReportDescriptor({data, size});
    CheckType(parsed.inputLengths, parsed.layout.inputIds, parsed.layout.inputLength);
    CheckType(parsed.outputLengths, parsed.layout.outputIds, parsed.layout.outputLength);
    CheckType(parsed.featureLengths, parsed.layout.featureIds, parsed.layout.featureLength);
    return 0;
}
