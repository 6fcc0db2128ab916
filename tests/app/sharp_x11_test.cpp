// The main window at Qt's scale 2, on an X screen of 2560x1440 device
// pixels: the default skin gives each picture drawn for twice the
// resolution, and the window shows them with captions drawn at the device's
// resolution; as captured from the screen, nothing is pixel-doubled. A skin
// without such pictures is shown scaled, as before.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/qt_app.h"
#include "support/skin_fixture.h"
#include "support/mixed_blocks.h"
#include "support/x_server.h"
#include "skin/skin_kinds.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

using testing::MixedBlocks;

class SharpMainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application reads the scale when it starts: before any exists.
        static testing::XServer* server = new testing::XServer(2560, 1440);
        server_ = server;
        if (!server->running()) return;
        ::setenv("DISPLAY", server->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_SCALE_FACTOR", "2", 1);
    }

    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << "no X server: " << server_->error();
        testing::WidgetApp();
    }

    // Shows the rig's main window at the screen's top-left corner.
    static bool show(testing::ProgramRig& rig) {
        MainWindow& window = *rig.window;
        if (!window.buildMainWindow()) return false;
        rig.start(false);
        window.move(0, 0);
        window.ShowMainWindow(true, false);
        return WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    }

    // What the screen shows of a main page control's rectangle, in device
    // pixels, once the window has drawn it.
    static QImage captured(testing::ProgramRig& rig, const char* control) {
        SkinPage& page = rig.mainPage();
        const SkinControl* c = page.FindSkinControl(control);
        if (!c) return {};
        const SkinRect& r = c->lookRect;
        const QPoint at = page.picture()->mapToGlobal(QPoint(r.left, r.top));
        QScreen* screen = rig.window->screen();
        const qreal ratio = rig.window->devicePixelRatioF();
        QImage shot;
        // The first frames may still be on their way to the screen.
        WaitFor([&] {
            shot = screen->grabWindow(0, at.x(), at.y(), r.width(), r.height()).toImage();
            return MixedBlocks(shot) > 0;
        }, 2000);
        EXPECT_EQ(shot.width(), qRound(r.width() * ratio));
        return shot;
    }

    inline static const testing::XServer* server_ = nullptr;
};

TEST_F(SharpMainWindow, PicturesAndCaptionsAreDrawnAtTheDevicesResolution) {
    testing::ProgramRig rig;
    ASSERT_TRUE(show(rig));
    ASSERT_EQ(rig.window->devicePixelRatioF(), 2.0);
    // The page's buffer holds two pixels a page unit each way.
    EXPECT_EQ(rig.mainPage().backBuffer().size(), rig.window->size() * 2);

    // The sliders' thumbs are as large as at scale 1, in page units.
    SkinPage* backlight = rig.window->pages().contentPage(kBacklightPage);
    ASSERT_NE(backlight, nullptr);
    const auto* brightness = backlight->FindControl<SliderControl>("Brightness");
    ASSERT_NE(brightness, nullptr);
    const QImage& thumb = backlight->thumbImage(2 * brightness->direction);
    EXPECT_EQ(brightness->thumbArea.rect.width() * 2, thumb.width());
    EXPECT_EQ(brightness->thumbArea.rect.height() * 2, thumb.height());

    // A caption (SAVE) and a picture with its own glyph (the close button).
    for (const char* control : {"Apply", "Exit"}) {
        const QImage shot = captured(rig, control);
        const int blocks = (shot.width() / 2) * (shot.height() / 2);
        EXPECT_GT(MixedBlocks(shot), blocks / 50) << control << ": pixel-doubled";
    }
}

TEST_F(SharpMainWindow, ASkinWithoutPicturesForTwiceTheResolutionIsShownScaled) {
    testing::ProgramRig rig(/*withSkins=*/false);
    const std::filesystem::path skins = rig.folder.path() / "skins";
    for (const auto& entry : std::filesystem::directory_iterator(testing::BuiltProgramFolder() / "skins"))
        if (entry.path().stem().string().find("@2x") == std::string::npos)
            std::filesystem::copy_file(entry.path(), skins / entry.path().filename());
    ASSERT_TRUE(show(rig));
    EXPECT_EQ(rig.mainPage().backBuffer().size(), rig.window->size());
    const QImage shot = captured(rig, "Apply");
    EXPECT_EQ(MixedBlocks(shot), 0) << "the pictures, doubled by the window system";
    EXPECT_FALSE(shot.isNull());
}

TEST_F(SharpMainWindow, APageForTwiceTheResolutionDrawsAndTintsEachOfItsPixels) {
    // Pictures whose doubled pixels differ from the plain ones: a page drawn
    // from the plain ones, doubled, would show none of the stripes.
    test::SkinFolder folder;
    folder.write("n.bmp", test::SolidBmp24(4, 2, 0xC8C8C8));
    folder.write("n@2x.bmp", test::Bmp24(8, 4, [](int x, int) { return x % 2 ? 0xC8C8C8u : 0x646464u; }));
    folder.write("m.bmp", test::SolidBmp24(4, 2, 0x0A0A0A));
    folder.write("m@2x.bmp", test::Bmp24(8, 4, [](int x, int) { return x < 2 ? 0x0A0A0Au : 0xFFFFFFu; }));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\nMask=m.bmp\n[BUTTONPOS]\n1=K,0,0,2,2\n2=C,2,0,2,2\n");
    QWidget owner;
    auto page = SkinPage::CreateSkinPage(folder.path(), QStringLiteral("p.ini"), &owner, {}, 0, 0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->pictureScale(), 2);
    ASSERT_EQ(page->backBuffer().size(), QSize(8, 4));

    // The key's tint follows the mask for twice the resolution: its left
    // half only.
    page->MakeTintArea("K", 255);
    page->SetControlColour("K", 0xFFFFFF, 255);
    page->MakeColourCell("C", false);
    page->SetControlColour("C", 0x0000AA, 100);
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(test::PixelOf(*page, 0, y), 0xFEFEFEu);
        EXPECT_EQ(test::PixelOf(*page, 1, y), 0xFEFEFEu);
        EXPECT_EQ(test::PixelOf(*page, 2, y), 0x646464u);
        EXPECT_EQ(test::PixelOf(*page, 3, y), 0xC8C8C8u);
        // The cell fills all its pixels.
        for (int x = 4; x < 8; ++x) EXPECT_EQ(test::PixelOf(*page, x, y), 0x0000AAu) << x;
    }
}

}  // namespace
}  // namespace varkel::app
