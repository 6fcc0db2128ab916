/*
 * Turns HID messages into length-prefixed frames and back. A sender builds a payload with one of
 * the payload encoders and wraps it with EncodeFrame. A receiver feeds raw bytes to
 * FrameReader::append, calls next() until it gives nullopt, and hands each payload to the decoder
 * that fits the frame's type. Integers are little-endian throughout, and the decoders compare
 * sizes before they read.
 */
#include "platform/hid/virtual_wire.h"

#include <algorithm>

namespace varkel::hid::wire {
namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Does no bounds check of its own: the caller must know that at + 1 lies inside `bytes`.
uint16_t GetU16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Compacting the read buffer only once this much has been consumed keeps
// appends cheap while bounding the memory a long session holds.
constexpr size_t kCompactThreshold = 64 * 1024;

}  // namespace

std::vector<uint8_t> EncodeFrame(MessageType type, std::span<const uint8_t> payload) {
    // The length counts the type byte too, so a 3-byte payload gives length 4 and 8 bytes in all.
    const size_t size = std::min<size_t>(payload.size(), kMaxFrameLength - 1);
    const auto length = static_cast<uint32_t>(size + 1);
    std::vector<uint8_t> out;
    out.reserve(4 + length);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.push_back(static_cast<uint8_t>(type));
    out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(size));
    return out;
}

void FrameReader::append(std::span<const uint8_t> bytes) {
    if (broken_) return;
    // next() only moves start_ forward; large consumed prefixes are dropped here.
    if (start_ >= kCompactThreshold) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Frame> FrameReader::next() {
    if (broken_) return std::nullopt;
    const size_t available = buffer_.size() - start_;
    if (available < 4) return std::nullopt;
    const uint8_t* p = buffer_.data() + start_;
    const uint32_t length = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    // Checked before waiting for the body, or a bad length could keep the reader buffering for up
    // to 4 GiB. Frame boundaries are lost after this, so broken_ stays set and later bytes are
    // ignored.
    if (length == 0 || length > kMaxFrameLength) {
        broken_ = true;
        buffer_.clear();
        start_ = 0;
        return std::nullopt;
    }
    if (available < 4 + size_t{length}) return std::nullopt;
    Frame frame;
    frame.type = p[4];
    // With length 4 the type is p[4] and the payload p[5] to p[7]; length 1 gives an empty
    // payload.
    frame.payload.assign(p + 5, p + 4 + length);
    start_ += 4 + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return frame;
}

std::vector<uint8_t> EncodeHelloPayload(const Hello& hello) {
    std::vector<uint8_t> out;
    PutU16(out, hello.vendorId);
    PutU16(out, hello.productId);
    PutU16(out, hello.release);
    const size_t d = std::min<size_t>(hello.descriptor.size(), 0xFFFF);
    PutU16(out, static_cast<uint16_t>(d));
    out.insert(out.end(), hello.descriptor.begin(), hello.descriptor.begin() + static_cast<std::ptrdiff_t>(d));
    const size_t l = std::min<size_t>(hello.productName.size(), 0xFFFF);
    PutU16(out, static_cast<uint16_t>(l));
    out.insert(out.end(), hello.productName.begin(), hello.productName.begin() + static_cast<std::ptrdiff_t>(l));
    return out;
}

std::optional<Hello> DecodeHelloPayload(std::span<const uint8_t> payload) {
    // Three ids and the descriptor's count take 8 bytes.
    if (payload.size() < 8) return std::nullopt;
    Hello hello;
    hello.vendorId = GetU16(payload, 0);
    hello.productId = GetU16(payload, 2);
    hello.release = GetU16(payload, 4);
    const size_t d = GetU16(payload, 6);
    // The name's count must be present before it is read: with d = 3 it sits at 11, the name
    // starts at 13, and 13 bytes are the least accepted. Bytes after the name are ignored.
    if (payload.size() < 8 + d + 2) return std::nullopt;
    hello.descriptor.assign(payload.begin() + 8, payload.begin() + 8 + static_cast<std::ptrdiff_t>(d));
    const size_t l = GetU16(payload, 8 + d);
    const size_t nameAt = 10 + d;
    if (payload.size() < nameAt + l) return std::nullopt;
    hello.productName.assign(payload.begin() + static_cast<std::ptrdiff_t>(nameAt),
                             payload.begin() + static_cast<std::ptrdiff_t>(nameAt + l));
    return hello;
}

std::vector<uint8_t> EncodeGetFeature(const GetFeatureRequest& request) {
    std::vector<uint8_t> out;
    PutU16(out, request.sequence);
    out.push_back(request.reportId);
    PutU16(out, request.length);
    return out;
}

std::optional<GetFeatureRequest> DecodeGetFeature(std::span<const uint8_t> payload) {
    if (payload.size() < 5) return std::nullopt;
    return GetFeatureRequest{GetU16(payload, 0), payload[2], GetU16(payload, 3)};
}

std::optional<uint16_t> SequenceOf(std::span<const uint8_t> payload) {
    if (payload.size() < 2) return std::nullopt;
    return GetU16(payload, 0);
}

std::vector<uint8_t> EncodeSequenced(uint16_t sequence, std::span<const uint8_t> rest) {
    std::vector<uint8_t> out;
    out.reserve(2 + rest.size());
    PutU16(out, sequence);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace varkel::hid::wire
