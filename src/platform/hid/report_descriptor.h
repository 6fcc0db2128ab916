// Our own HID report descriptor parser, shared by the hidraw and the virtual
// backend, and the builder of the keyboard's descriptor for the simulator.
//
// Usage:
//   ParsedDescriptor d = ParseReportDescriptor(bytes);
//   d.layout.usagePage, d.layout.inputLength ...      // what the match test needs
//   d.featureLengths.at(19)                            // one report's length
//   auto desc = BuildKeyboardDescriptor({6, 21, 6, 18});  // for a virtual keyboard
//
// The parser never fails: it reads as far as the descriptor is well formed and
// reports in `complete` whether it reached the end cleanly.
#pragma once

#include "platform/hid/report_layout.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace varkel::hid {

struct ParsedDescriptor {
    ReportLayout layout;
    // Per report id (0 = the device has no report ids): the report length in
    // bytes, report id byte included when the id is not 0.
    std::map<uint8_t, int> inputLengths;
    std::map<uint8_t, int> outputLengths;
    std::map<uint8_t, int> featureLengths;
    // False when an item was cut short, a Pop had nothing to pop or the
    // collections did not balance; what was read before still counts.
    bool complete = true;
};

ParsedDescriptor ParseReportDescriptor(std::span<const uint8_t> descriptor);

// Shorthand for ParseReportDescriptor(descriptor).layout.
ReportLayout ParseReportLayout(std::span<const uint8_t> descriptor);

// The sizes that vary between keyboard models: the key matrix reported in
// feature report 18 and the LED matrix whose colours feature report 19 holds.
struct KeyboardMatrixSize {
    int keyRows = 0;
    int keyColumns = 0;
    int ledRows = 0;
    int ledColumns = 0;
};

// The keyboard's report descriptor: one application collection of usage page
// 0xFF19, usage 0xFF19, with input and output report 9 (63 bytes), feature
// reports 16 to 22 and 32 to 35, each declared as 8-bit fields. A report
// whose size would be 0 or above 65535 bytes is clamped to 1 or 65535.
std::vector<uint8_t> BuildKeyboardDescriptor(const KeyboardMatrixSize& size);

}  // namespace varkel::hid
