// Windows open inside the free area of their screen.
#include "skin/window_placement.h"
#include "skin/window_fit.h"

#include <gtest/gtest.h>

#include <QRegion>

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

TEST(WindowFit, AWindowLargerThanTheFreeAreaIsScaledByItsTighterSide) {
    const struct {
        QSize natural;
        QSize available;
        double factor;
    } cases[] = {
        {QSize(1120, 688), QSize(1280, 688), 1.0},           // fits: never scaled up
        {QSize(1120, 688), QSize(853, 480), 480.0 / 688},    // Qt at 1.5 on 1280x720: the height decides
        {QSize(1120, 688), QSize(960, 540), 540.0 / 688},    // 1920x1080 at 2
        {QSize(1120, 688), QSize(560, 688), 0.5},            // a narrow area: the width decides
        {QSize(1120, 688), QSize(), 1.0},                    // no screen known
        {QSize(), QSize(800, 600), 1.0},                     // nothing to fit
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FitFactor(c.natural, c.available), c.factor)
            << c.available.width() << "x" << c.available.height();
}

TEST(WindowFit, ScaledRectanglesThatTouchKeepTouching) {
    const double factor = 480.0 / 688;
    // Pictures side by side, and the rows of a window's shape.
    const QRect left = ScaledRect(QRect(0, 0, 217, 40), factor);
    const QRect right = ScaledRect(QRect(217, 0, 903, 40), factor);
    EXPECT_EQ(left.right() + 1, right.left());
    // One-pixel rows, each scaled on its own, leave no gap between them.
    QRegion rows;
    for (int y = 0; y < 40; ++y) rows += ScaledRect(QRect(0, y, 100, 1), factor);
    EXPECT_EQ(rows, QRegion(ScaledRect(QRect(0, 0, 100, 40), factor)));
    EXPECT_EQ(ScaledRect(QRect(0, 0, 1120, 688), factor), QRect(0, 0, 781, 480));
    EXPECT_EQ(ScaledRect(QRect(3, 4, 5, 6), 1.0), QRect(3, 4, 5, 6));
}

}  // namespace
}  // namespace varkel
