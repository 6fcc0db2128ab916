// Windows open inside the free area of their screen.
#include "skin/window_placement.h"

#include <gtest/gtest.h>

namespace varkel {
namespace {

TEST(WindowPlacement, AWindowIsMovedInsideTheFreeAreaByTheLeastAmount) {
    // A 1280x720 screen with a 32-pixel panel at the top.
    const QRect screen(0, 32, 1280, 688);
    const struct {
        QRect window;
        QPoint expected;
    } cases[] = {
        {QRect(100, 100, 440, 240), QPoint(100, 100)},   // inside: stays
        {QRect(1000, 600, 440, 240), QPoint(840, 480)},  // over the right and bottom edges
        {QRect(-50, 0, 440, 240), QPoint(0, 32)},        // over the left edge and under the panel
        {QRect(300, 200, 1120, 688), QPoint(160, 32)},   // just fits: fills the height
        {QRect(400, 300, 1400, 900), QPoint(0, 32)},     // larger than the screen: its top-left corner shows
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceWithin(c.window, screen), c.expected) << c.window.x() << "," << c.window.y();
    EXPECT_EQ(PlaceWithin(QRect(5, 6, 10, 10), QRect()), QPoint(5, 6));  // no screen known: left alone
}

}  // namespace
}  // namespace varkel
