// Frames of virtual HID devices come from any process that can reach the
// device folder, so the reader must survive any bytes, in pieces of any
// size, and hand out exactly the frames the bytes hold.
#include "platform/hid/virtual_wire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using varkel::hid::wire::Frame;
using varkel::hid::wire::FrameReader;
using varkel::hid::wire::MessageType;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

struct Result {
    std::vector<Frame> frames;
    bool broken = false;
};

// Feeds `stream` in pieces whose sizes come from `sizes` (cycled), taking
// frames after every piece.
Result Read(std::span<const uint8_t> stream, std::span<const uint8_t> sizes) {
    Result result;
    FrameReader reader;
    size_t at = 0;
    size_t piece = 0;
    while (at < stream.size()) {
        const size_t n = sizes.empty() ? stream.size() : std::min<size_t>(stream.size() - at, sizes[piece++ % sizes.size()] + 1);
        reader.append(stream.subspan(at, n));
        at += n;
        while (auto frame = reader.next()) result.frames.push_back(std::move(*frame));
    }
    result.broken = reader.broken();
    return result;
}

}  // namespace

// The first byte says how many of the following bytes give piece sizes;
// the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t sizeBytes = std::min<size_t>(data[0] % 16, size - 1);
    const std::span<const uint8_t> sizes(data + 1, sizeBytes);
    const std::span<const uint8_t> stream(data + 1 + sizeBytes, size - 1 - sizeBytes);

    const Result whole = Read(stream, {});
    const Result pieces = Read(stream, sizes);
    // How the bytes arrive changes nothing.
    Check(whole.broken == pieces.broken);
    Check(whole.frames.size() == pieces.frames.size());
    for (size_t i = 0; i < whole.frames.size(); ++i) {
        Check(whole.frames[i].type == pieces.frames[i].type);
        Check(whole.frames[i].payload == pieces.frames[i].payload);
    }

    // The frames, encoded again, are the stream's first bytes; what follows
    // is less than a frame, unless its length is out of range.
    size_t at = 0;
    for (const Frame& frame : whole.frames) {
        const auto bytes = varkel::hid::wire::EncodeFrame(static_cast<MessageType>(frame.type), frame.payload);
        Check(at + bytes.size() <= stream.size());
        Check(std::equal(bytes.begin(), bytes.end(), stream.begin() + static_cast<std::ptrdiff_t>(at)));
        at += bytes.size();
    }
    const size_t rest = stream.size() - at;
    if (rest >= 4) {
        const uint32_t length = uint32_t{stream[at]} | uint32_t{stream[at + 1]} << 8 |
                                uint32_t{stream[at + 2]} << 16 | uint32_t{stream[at + 3]} << 24;
        const bool outOfRange = length == 0 || length > varkel::hid::wire::kMaxFrameLength;
        Check(whole.broken == outOfRange);
        if (!outOfRange) Check(rest < 4 + size_t{length});
    } else {
        Check(!whole.broken);
    }
    return 0;
}
