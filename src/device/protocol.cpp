/*
 * Builds the 64-byte output report of one command and turns command codes and feature report ids
 * into readable names. The functions hold no state: the report is returned by value, and the names
 * are views of string literals, which stay valid for the whole run. Report bytes 0 to 4 are the
 * header (id, command, parameter, length) and the data starts at byte 5. The trace in
 * report_trace.cpp reads commands back by these same positions, so a change of layout has to be
 * made in both places.
 */
#include "device/protocol.h"

#include <algorithm>

namespace varkel::device {

std::array<uint8_t, kReportLength> BuildCommandReport(uint8_t command, uint16_t param, int length,
                                                      std::span<const uint8_t> data) {
    std::array<uint8_t, kReportLength> report{};
    // Both ends are limited before the value becomes a byte: a length of 100 is sent as 59 and a
    // length of -3 as 0.
    const int n = std::clamp(length, 0, kMaxChunk);
    report[0] = kCommandReportId;
    report[1] = command;
    // The low byte goes first: param 0x1234 puts 0x34 in byte 2 and 0x12 in byte 3.
    report[2] = static_cast<uint8_t>(param);
    report[3] = static_cast<uint8_t>(param >> 8);
    // This is the limited length asked for, not the number of bytes copied below, so a command can
    // state a length and carry no data.
    report[4] = static_cast<uint8_t>(n);
    // Taking the smaller of the two keeps the copy inside the caller's data. With length 10 and 4
    // data bytes, byte 4 says 10, bytes 5 to 8 hold the data and the rest stay 0.
    const auto copied = std::min<std::size_t>(static_cast<std::size_t>(n), data.size());
    // The largest copy ends exactly at the end of the report: 5 header bytes + 59 data bytes = 64.
    std::copy_n(data.begin(), copied, report.begin() + 5);
    return report;
}

// Takes a plain byte rather than a Command, because the trace passes in whatever code a report
// holds; a code without a case still gets a printable name.
std::string_view CommandName(uint8_t code) {
    switch (code) {
        case kGetState: return "get state";
        case kBeginProfileWrite: return "begin profile write";
        case kReadMemory: return "read memory";
        case kWriteSlotMemory: return "write slot memory";
        case kWriteMemory: return "write memory";
        case kEndProfileWrite: return "end profile write";
        case kKeyAction: return "key action";
        case kBeginPreview: return "begin preview";
        case kEndPreview: return "end preview";
        case kCommitPreview: return "commit preview";
        case kFactoryReset: return "factory reset";
        case kDataChanged: return "data changed";
        default: return "unknown";
    }
}

// An id without a case gives "unknown", so the result can be printed for an arbitrary first byte.
std::string_view FeatureName(uint8_t id) {
    switch (id) {
        case kFeatureDescription: return "description";
        case kFeatureKeyToLed: return "key to LED table";
        case kFeatureKeyMatrix: return "key matrix";
        case kFeatureLedColours: return "LED colours";
        case kFeatureSettingsArea: return "settings area";
        case kFeatureColourArea: return "colour area";
        case kFeatureUploadState: return "upload state";
        // The four preview maps share one name. The enum names just the first of them (32), so the
        // ids of maps 1 to 3 are written as numbers.
        case 32: case 33: case 34: case 35: return "preview colour map";
        default: return "unknown";
    }
}

}  // namespace varkel::device
