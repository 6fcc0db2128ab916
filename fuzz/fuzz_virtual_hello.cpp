// HELLO is the first thing any process serving a virtual device tells the
// program: its identity, report descriptor and name. The decoder must
// survive any payload and take from it exactly what its counts say.
#include "platform/hid/virtual_wire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varkel::hid::wire;
    const std::span<const uint8_t> payload(data, size);
    const auto hello = DecodeHelloPayload(payload);
    if (!hello) {
        // Refused only when the payload is shorter than its own counts.
        if (size >= 10) {
            const size_t d = size_t{data[6]} | size_t{data[7]} << 8;
            if (size >= 10 + d) {
                const size_t l = size_t{data[8 + d]} | size_t{data[9 + d]} << 8;
                Check(size < 10 + d + l);
            }
        }
        return 0;
    }
    // Encoding what was decoded gives back the bytes it was decoded from;
    // anything after them is ignored.
    const auto encoded = EncodeHelloPayload(*hello);
    Check(encoded.size() == 10 + hello->descriptor.size() + hello->productName.size());
    Check(encoded.size() <= size);
    Check(std::equal(encoded.begin(), encoded.end(), payload.begin()));
    return 0;
}
