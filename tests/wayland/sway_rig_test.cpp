// The test rig itself: the compositor starts as the session's user, its seat
// gains a pointer only from the test's virtual pointer, and screenshots show
// the configured output.
#include "support/sway_session.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <nlohmann/json.hpp>

namespace varkel::testing {
namespace {

bool SeatHasPointer(const SwaySession& sway) {
    const auto seats = sway.swaymsg("get_seats");
    if (!seats) return false;
    // The seat's wl_seat capabilities: bit 0 is the pointer.
    for (const auto& seat : nlohmann::json::parse(*seats))
        if (seat.value("capabilities", 0) & 1) return true;
    return false;
}

TEST(SwayRig, SessionGetsAPointerFromTheVirtualPointerAndTakesScreenshots) {
    SwaySession sway(640, 480);
    if (!sway.running()) GTEST_SKIP() << sway.error();
    EXPECT_FALSE(SeatHasPointer(sway));

    VirtualPointer pointer(sway);
    ASSERT_TRUE(pointer.ready()) << pointer.error();
    EXPECT_TRUE(SeatHasPointer(sway));
    pointer.moveTo(320, 240);

    TempFolder folder;
    const std::string whole = (folder / "whole.png").string();
    const std::string part = (folder / "part.png").string();
    ASSERT_TRUE(sway.screenshot(whole));
    ASSERT_TRUE(sway.screenshot(part, 10, 20, 30, 40));
    EXPECT_EQ(QImage(QString::fromStdString(whole)).size(), QSize(640, 480));
    EXPECT_EQ(QImage(QString::fromStdString(part)).size(), QSize(30, 40));
}

TEST(SwayRig, ProgramsRunAsTheSessionUserWithItsDisplay) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << sway.error();
    TempFolder folder;
    const std::string out = sway.homeFolder() + "/who";
    SessionProgram program = sway.start({"sh", "-c", "id -u > who; echo \"$WAYLAND_DISPLAY\" >> who"});
    ASSERT_TRUE(program.started());
    const auto status = program.waitExit(5000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(ReadText(out), std::to_string(sway.uid()) + "\n" + sway.socketPath() + "\n");
    EXPECT_NE(sway.uid(), 0u);
}

}  // namespace
}  // namespace varkel::testing
