// The program's key repeat in a sway session: the connection applies the
// profile's values, and the end of the program leaves them in force.
#include "focused_receiver.h"
#include "sway_program.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/repeat/key_repeat.h"

namespace varkel::testing {
namespace {

TEST(ProgramKeyRepeatOnSway, TheAppliedValuesStayWhenTheProgramEnds) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << "no compositor: " << sway.error();
    FocusedReceiver receiver(sway);
    ASSERT_TRUE(receiver.ready()) << receiver.keyboard.error();
    SwayProgram program(sway);
    ASSERT_TRUE(program.start(true)) << program.error();
    ASSERT_TRUE(program.waitForKeyboard()) << program.log();

    // The fresh profiles' values: delay 1 and speed 31.
    const std::string applied =
        std::to_string(std::lround(platform::RepeatRate(31))) + " " + std::to_string(platform::RepeatDelayMs(1));
    EXPECT_TRUE(WaitFor([&] { return receiver.repeat() == applied; })) << receiver.repeat();

    ASSERT_TRUE(program.stop().has_value());
    // A key typed after the end arrives after any repeat the end sent.
    ASSERT_TRUE(sway.swaymsg("command", "[app_id=text-receiver] focus"));
    receiver.keyboard.tap(kKeyQ, 2);
    ASSERT_TRUE(WaitFor([&] { return receiver.text() == "qq"; })) << receiver.text();
    EXPECT_EQ(receiver.repeat(), applied) << program.log();
}

}  // namespace
}  // namespace varkel::testing
