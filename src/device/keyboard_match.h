// Which HID device is the keyboard, and how its version reads.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/hid/hid_device.h"

namespace varkel::device {

constexpr uint16_t kMinimumRelease = 0x110;
constexpr uint16_t kKeyboardUsagePage = 0xFF19;
constexpr uint16_t kKeyboardUsage = 0xFF19;

// The first test a device fails, in the order the tests are made.
enum class MatchResult {
    Keyboard,
    WrongIds,
    OldRelease,
    WrongUsage,
    WrongReportLength,
    NoReport9,
};

// The match test, without the plugged-in test that the device list makes.
// `vid` and `pid` come from the settings; -1 (their default) matches nothing.
MatchResult MatchKeyboard(const hid::DeviceInfo& device, int vid, int pid);
inline bool IsKeyboard(const hid::DeviceInfo& device, int vid, int pid) {
    return MatchKeyboard(device, vid, pid) == MatchResult::Keyboard;
}
// One line of English for a match result.
QString DescribeMatch(MatchResult result);

// The version as the main page shows it: 0x0110 reads "1.10", 0x1234
// "12.34", 0x0205 "2.05".
QString FirmwareVersionText(uint16_t version);

}  // namespace varkel::device
