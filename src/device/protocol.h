// The keyboard's wire protocol: output report 9 carries a command, input
// report 9 its answer or an event, and a set of feature reports carries the
// description, the live colours and the memory areas in one piece.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace varkel::device {

constexpr uint8_t kCommandReportId = 9;
constexpr int kReportLength = 64;    // id byte + 63 payload bytes, both directions
constexpr int kPayloadLength = 63;
constexpr int kMaxChunk = 59;        // data bytes one command carries

// Command codes (byte 0 of the payload).
enum Command : uint8_t {
    kGetState = 0x01,
    kBeginProfileWrite = 0x02,
    kReadMemory = 0x03,
    kWriteSlotMemory = 0x04,
    kWriteMemory = 0x05,
    kEndProfileWrite = 0x07,
    kKeyAction = 0x11,       // input only: a key whose action the computer performs
    kBeginPreview = 0x21,
    kEndPreview = 0x22,
    kCommitPreview = 0x23,
    kFactoryReset = 0x71,
    kDataChanged = 0x72,     // input only: the keyboard's stored data changed
};

// Feature report ids and their data sizes (without the id byte).
enum FeatureReport : uint8_t {
    kFeatureDescription = 16,
    kFeatureKeyToLed = 17,
    kFeatureKeyMatrix = 18,
    kFeatureLedColours = 19,
    kFeatureSettingsArea = 20,
    kFeatureColourArea = 21,
    kFeatureUploadState = 22,
    kFeaturePreviewMap0 = 32,  // 32 + map, maps 0 to 3
};
constexpr int kDescriptionSize = 7;
constexpr int kKeyToLedSize = 256;
constexpr int kPreviewMapSize = 324;

// The output report of one command: id 9, then command, param (LE), length
// (capped at 59) and the first `length` bytes of data; everything else 0.
std::array<uint8_t, kReportLength> BuildCommandReport(uint8_t command, uint16_t param, int length,
                                                      std::span<const uint8_t> data);

// A short English name of a command code, for traces; "unknown" otherwise.
std::string_view CommandName(uint8_t code);
// A short English name of a feature report id, for traces.
std::string_view FeatureName(uint8_t id);

}  // namespace varkel::device
