// The real program under sway on a 2560x1440 output whose scale changes
// while the program runs: at scale 2 (1280x720 logical pixels, the main
// window as large as its picture) the window shows the skin's pictures for
// twice the resolution and captions drawn at the output's resolution, and
// still takes clicks; back at scale 1 it shows the plain pictures again.
#include "scaled_sway_window.h"
#include "support/mixed_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/main_pages.h"

namespace varkel::testing {
namespace {

class SharpWindowOnSway : public ScaledSwayWindow {
protected:
    SharpWindowOnSway() : ScaledSwayWindow(2560, 1440, 1) {}

    // A main page control's rectangle in logical output pixels.
    QRect controlOnOutput(const char* control) const {
        const QPoint topLeft = program_.controlTopLeft(app::kMainPageFile, control);
        const QPoint centre = *program_.controlCentre(app::kMainPageFile, control, QPoint());
        return QRect(window().topLeft() + topLeft, QSize(2 * (centre.x() - topLeft.x()), 2 * (centre.y() - topLeft.y())));
    }
    // Waits until the control is shown with mixed 2x2 blocks (more than
    // one in fifty), that is drawn at the output's resolution.
    bool sharp(const char* control, int* mixedSeen) const {
        return Eventually([&] {
            const QImage shot = program_.screenshot(controlOnOutput(control));
            *mixedSeen = MixedBlocks(shot);
            return shot.width() == controlOnOutput(control).width() * 2 && *mixedSeen > shot.width() * shot.height() / 200;
        });
    }
};

TEST_F(SharpWindowOnSway, SwitchesToThePicturesForTheOutputsScaleWhileItRuns) {
    ASSERT_TRUE(Eventually([&] { return window().size() == picture_; }));
    // The close button's picture with its glyph, as the plain skin gives it.
    const QRect exitInPage(program_.controlTopLeft(app::kMainPageFile, "Exit"), controlOnOutput("Exit").size());
    const QImage plainExit = program_.pagePicture(app::kMainPageFile).copy(exitInPage).convertToFormat(QImage::Format_RGB32);
    auto showsPlainExit = [&] {
        return Eventually([&] {
            return program_.screenshot(controlOnOutput("Exit")).convertToFormat(QImage::Format_RGB32) == plainExit;
        });
    };
    ASSERT_TRUE(showsPlainExit());

    ASSERT_TRUE(setScale(2));
    ASSERT_TRUE(Eventually([&] { return window().size() == picture_; })) << "the picture fits at scale 2";
    // A caption (SAVE) and a picture with its own glyph (the close button).
    for (const char* control : {"Apply", "Exit"}) {
        int mixed = 0;
        EXPECT_TRUE(sharp(control, &mixed)) << control << ": pixel-doubled, " << mixed << " mixed blocks";
    }

    // An effect slot of the backlight page still previews its effect on
    // the keyboard when clicked.
    const QPoint place = program_.controlTopLeft(app::kMainPageFile, "Page Pos");
    const QPoint slot = *program_.controlCentre(app::kContentPageFiles[app::kBacklightPage], "LightEffect2", place);
    const QPoint at = window().topLeft() + slot;
    const std::size_t before = program_.commandsSent().size();
    pointer_.click(at.x() * scale_, at.y() * scale_);  // the pointer moves in output pixels
    EXPECT_TRUE(Eventually([&] {
        const std::vector<int> sent = program_.commandsSent();
        return std::count(sent.begin() + static_cast<std::ptrdiff_t>(std::min(before, sent.size())), sent.end(),
                          0x21) == 1;
    })) << program_.trace();

    ASSERT_TRUE(setScale(1));
    EXPECT_TRUE(showsPlainExit()) << "the plain pictures again at scale 1";
}

}  // namespace
}  // namespace varkel::testing
