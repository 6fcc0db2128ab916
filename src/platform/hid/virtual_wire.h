// The framing and messages of virtual HID devices (Unix-socket devices that
// stand in for USB HID devices). Plain C++, used by both ends: the host side
// (VirtualBackend) and the device side (VirtualHidServer).
//
// A frame is: u32 LE length (1 to 65536, the bytes that follow), u8 type,
// payload. FrameReader takes bytes as they come and hands out whole frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varkel::hid::wire {

inline constexpr uint32_t kMaxFrameLength = 65536;

enum class MessageType : uint8_t {
    Hello = 0x01,
    Output = 0x02,
    Input = 0x03,
    GetFeature = 0x04,
    Feature = 0x05,
    SetFeature = 0x06,
    SetFeatureDone = 0x07,
};

struct Frame {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

// Whole frame bytes for a type and payload. The payload must be at most
// kMaxFrameLength - 1 bytes (callers check; longer payloads are cut).
std::vector<uint8_t> EncodeFrame(MessageType type, std::span<const uint8_t> payload);

// Collects bytes and splits them into frames.
class FrameReader {
public:
    void append(std::span<const uint8_t> bytes);
    // The next whole frame, or nullopt when more bytes are needed or the
    // stream is broken (see broken()).
    std::optional<Frame> next();
    // A length of 0 or above 65536 was read: the connection must be closed.
    bool broken() const { return broken_; }

private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool broken_ = false;
};

struct Hello {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t release = 0;
    std::vector<uint8_t> descriptor;
    std::string productName;  // UTF-8
};

std::vector<uint8_t> EncodeHelloPayload(const Hello& hello);
// nullopt when the payload is shorter than its own counts say.
std::optional<Hello> DecodeHelloPayload(std::span<const uint8_t> payload);

// GET_FEATURE: u16 sequence, u8 report id, u16 bytes wanted with the id byte.
struct GetFeatureRequest {
    uint16_t sequence = 0;
    uint8_t reportId = 0;
    uint16_t length = 0;
};
std::vector<uint8_t> EncodeGetFeature(const GetFeatureRequest& request);
std::optional<GetFeatureRequest> DecodeGetFeature(std::span<const uint8_t> payload);

// The first u16 of FEATURE, SET_FEATURE and SET_FEATURE_DONE payloads.
std::optional<uint16_t> SequenceOf(std::span<const uint8_t> payload);

// u16 sequence followed by bytes (SET_FEATURE: the report; FEATURE: status
// byte and report). Used for both directions.
std::vector<uint8_t> EncodeSequenced(uint16_t sequence, std::span<const uint8_t> rest);

}  // namespace varkel::hid::wire
