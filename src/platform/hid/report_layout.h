// What a HID report descriptor tells about a device, in the form the match
// test needs. Plain C++ so that the descriptor parser and its fuzzer do not
// need Qt.
#pragma once

#include <cstdint>
#include <vector>

namespace varkel::hid {

// Top-level usage and, per report type, the report ids and the longest report
// length in bytes with the report id byte (0 when the device has no report of
// that type). Devices without report ids have no id byte and empty id lists.
struct ReportLayout {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    std::vector<uint8_t> inputIds;
    std::vector<uint8_t> outputIds;
    std::vector<uint8_t> featureIds;
    int inputLength = 0;
    int outputLength = 0;
    int featureLength = 0;

    bool operator==(const ReportLayout&) const = default;
};

}  // namespace varkel::hid
