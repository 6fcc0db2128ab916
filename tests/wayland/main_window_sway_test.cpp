// The real program as a native Wayland client of a headless sway, with the
// simulated keyboard plugged in: the main window maps, draws, takes the
// virtual pointer's clicks, and its menu and dialogs open and close there.
#include "sway_program.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/main_pages.h"
#include "pages/assignment_page.h"

namespace varkel::testing {
namespace {

// With VARKEL_SWAY_SCREENSHOTS naming a folder, the pictures of the
// README's Wayland section are kept there.
void KeepForReadme(const QImage& image, const char* name) {
    if (const char* folder = std::getenv("VARKEL_SWAY_SCREENSHOTS"))
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

bool OneColour(const QImage& image) {
    if (image.isNull()) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

class MainWindowOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sway_.running()) GTEST_SKIP() << "no compositor: " << sway_.error();
        ASSERT_TRUE(program_.start(/*withTrace=*/true)) << program_.error();
        window_ = program_.waitForWindow(1);
        ASSERT_FALSE(window_.empty()) << program_.log();
        ASSERT_TRUE(program_.waitForKeyboard()) << program_.log();
    }

    // The window's top-left corner on the output.
    QPoint origin() const { return window_.front().topLeft(); }

    SwaySession sway_;
    SwayProgram program_{sway_};
    std::vector<QRect> window_;
};

TEST_F(MainWindowOnSway, MapsAsAFloatingWindowOfItsPictureAndDrawsIt) {
    const QRect main = window_.front();
    // Of fixed size: sway floats it at the size of the main page's picture.
    const QSize picture = program_.pageSize(app::kMainPageFile);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(main.size(), picture);
    EXPECT_TRUE(QRect(0, 0, sway_.width(), sway_.height()).contains(main)) << "inside the output";
    const QImage shown = program_.screenshot(main);
    EXPECT_FALSE(OneColour(shown));
    KeepForReadme(shown, "sway-main.png");
}

}  // namespace
}  // namespace varkel::testing
