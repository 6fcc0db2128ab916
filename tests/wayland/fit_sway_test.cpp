// The real program under sway on a 1920x1080 output at scale 2, which leaves
// 960x540 logical pixels for a main window picture of 1120x688: the window
// is drawn scaled down to fit, keeping its aspect, takes the virtual
// pointer's clicks through the same scale, and follows the output's scale
// when it changes while the program runs.
#include "scaled_sway_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/main_pages.h"

namespace varkel::testing {
namespace {

class FittedWindowOnSway : public ScaledSwayWindow {
protected:
    FittedWindowOnSway() : ScaledSwayWindow(1920, 1080, 2) {}

    QRect logicalOutput() const { return QRect(0, 0, sway_.width() / scale_, sway_.height() / scale_); }
    // Waits until the window fits the output drawn at `scale`.
    bool waitForFit() const {
        return Eventually([&] {
            const QRect w = window();
            return !w.isEmpty() && logicalOutput().contains(w) && std::max(w.width(), w.height()) > 100;
        });
    }
};

TEST_F(FittedWindowOnSway, FitsTheScaledOutputAndTakesClicksThroughTheScale) {
    ASSERT_TRUE(waitForFit()) << "window " << window().width() << "x" << window().height();
    const QRect w = window();
    // With VARKEL_SWAY_SCREENSHOTS naming a folder, the README's picture of
    // the window at scale 2 is kept there (in the output's pixels).
    if (const char* folder = std::getenv("VARKEL_SWAY_SCREENSHOTS"))
        program_.screenshot(w).save(QString::fromLocal8Bit(folder) + QStringLiteral("/sway-main-scale2.png"));
    EXPECT_NEAR(static_cast<double>(w.width()) / w.height(),
                static_cast<double>(picture_.width()) / picture_.height(), 0.01);
    EXPECT_GE(w.height(), logicalOutput().height() - 1) << "as large as the output lets it be";

    // An effect slot of the backlight page, at its place in the scaled
    // window, previews its effect on the keyboard.
    const double factor = static_cast<double>(w.width()) / picture_.width();
    const QPoint place = program_.controlTopLeft(app::kMainPageFile, "Page Pos");
    const QPoint slot = *program_.controlCentre(app::kContentPageFiles[app::kBacklightPage], "LightEffect2", place);
    const QPoint at = w.topLeft() + QPoint(static_cast<int>(slot.x() * factor), static_cast<int>(slot.y() * factor));
    const std::size_t before = program_.commandsSent().size();
    pointer_.click(at.x() * scale_, at.y() * scale_);  // the pointer moves in output pixels
    EXPECT_TRUE(Eventually([&] {
        const std::vector<int> sent = program_.commandsSent();
        return std::count(sent.begin() + static_cast<std::ptrdiff_t>(std::min(before, sent.size())), sent.end(),
                          0x21) == 1;
    })) << program_.trace();
}

TEST_F(FittedWindowOnSway, FollowsTheOutputsScaleWhileItRuns) {
    ASSERT_TRUE(waitForFit());
    ASSERT_TRUE(setScale(1));
    EXPECT_TRUE(Eventually([&] { return window().size() == picture_; })) << "back at the picture's own size";
    ASSERT_TRUE(setScale(2));
    EXPECT_TRUE(waitForFit()) << "window " << window().width() << "x" << window().height();
}

}  // namespace
}  // namespace varkel::testing
