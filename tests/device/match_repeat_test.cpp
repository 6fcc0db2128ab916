// The match test, the firmware version text and the key-repeat arithmetic.
#include "sim/firmware_hid_device.h"

#include <gtest/gtest.h>

#include "device/keyboard_match.h"
#include "platform/repeat/key_repeat.h"

namespace varkel::testing {
namespace {

using device::MatchResult;

TEST(MatchKeyboard, TestsInOrder) {
    struct Case {
        const char* what;
        std::function<void(hid::DeviceInfo&)> change;
        int vid;
        MatchResult expected;
    };
    // Each case starts from a device that matches and changes one thing. The last case breaks two,
    // and the old release is the one reported, which fixes the order of the tests.
    const Case cases[] = {
        {"the keyboard", [](hid::DeviceInfo&) {}, 0x3F1A, MatchResult::Keyboard},
        {"other vendor", [](hid::DeviceInfo&) {}, 0x3F1B, MatchResult::WrongIds},
        {"settings default -1", [](hid::DeviceInfo&) {}, -1, MatchResult::WrongIds},
        {"release 0x10F", [](hid::DeviceInfo& d) { d.release = 0x10F; }, 0x3F1A, MatchResult::OldRelease},
        {"usage page", [](hid::DeviceInfo& d) { d.layout.usagePage = 0xFF00; }, 0x3F1A, MatchResult::WrongUsage},
        {"output length 65", [](hid::DeviceInfo& d) { d.layout.outputLength = 65; }, 0x3F1A,
         MatchResult::WrongReportLength},
        {"no output report 9", [](hid::DeviceInfo& d) { d.layout.outputIds = {8}; }, 0x3F1A, MatchResult::NoReport9},
        {"old release and wrong usage", [](hid::DeviceInfo& d) { d.release = 0x100; d.layout.usage = 1; }, 0x3F1A,
         MatchResult::OldRelease},
    };
    for (const Case& c : cases) {
        hid::DeviceInfo info = sim::SimulatedKeyboardInfo();
        c.change(info);
        EXPECT_EQ(device::MatchKeyboard(info, c.vid, 0x0B77), c.expected) << c.what;
    }
}

TEST(FirmwareVersionText, Digits) {
    // Each hex digit is printed as it stands, without conversion to decimal. The high byte loses a
    // leading zero (0x02 gives 2) and the low byte keeps both digits (0x05 gives 05).
    EXPECT_EQ(device::FirmwareVersionText(0x0110), QStringLiteral("1.10"));
    EXPECT_EQ(device::FirmwareVersionText(0x1234), QStringLiteral("12.34"));
    EXPECT_EQ(device::FirmwareVersionText(0x0205), QStringLiteral("2.05"));
    EXPECT_EQ(device::FirmwareVersionText(0xAB0C), QStringLiteral("AB.0C"));
}

TEST(KeyRepeat, ValuesSurviveTheTripThroughTheSystemUnits) {
    // Delays go in steps of 250 ms starting at 250, so 3 gives 4 * 250 = 1000. Speeds run from 2.5
    // to 30 repeats a second, and 1000 / 2.5 is the 400 ms expected for speed 0.
    EXPECT_EQ(platform::RepeatDelayMs(3), 1000);
    EXPECT_EQ(platform::RepeatDelayMs(0), 250);
    EXPECT_DOUBLE_EQ(platform::RepeatRate(31), 30.0);
    EXPECT_DOUBLE_EQ(platform::RepeatRate(0), 2.5);
    EXPECT_EQ(platform::RepeatIntervalMs(0), 400);
    for (int delay = 0; delay <= platform::kMaxRepeatDelay; ++delay)
        EXPECT_EQ(platform::RepeatDelayFromMs(platform::RepeatDelayMs(delay)), delay);
    // The way back works only if no two speeds share an interval, which is tightest at the fast
    // end, where 30 a second is about 33 ms.
    for (int speed = 0; speed <= platform::kMaxRepeatSpeed; ++speed)
        EXPECT_EQ(platform::RepeatSpeedFromIntervalMs(platform::RepeatIntervalMs(speed)), speed) << speed;
    // What another program may have set is taken as the nearest value.
    EXPECT_EQ(platform::RepeatDelayFromMs(660), 2);
    // Values outside the range end at its limits: 1 ms is faster than speed 31 and 2000 ms slower
    // than speed 0. Inside it the nearest wins, so 660 above gives 750 ms, 90 away, and not 500,
    // 160 away.
    EXPECT_EQ(platform::RepeatSpeedFromIntervalMs(1), 31);
    EXPECT_EQ(platform::RepeatSpeedFromIntervalMs(2000), 0);
}

TEST(KeyRepeat, WithoutX11NothingIsApplied) {
    // A session that is not supported still gets an object, so callers need no null test; setting
    // fails and a reason is given.
    auto control = platform::MakeKeyRepeatControl(platform::DisplaySession::Other);
    EXPECT_FALSE(control->set(1, 3, true));
    EXPECT_FALSE(control->unavailableReason().empty());
}

}  // namespace
}  // namespace varkel::testing
