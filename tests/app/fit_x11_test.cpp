// The main window on an X screen with fewer logical pixels than its picture:
// Qt's 1.5 scale on a 1280x720 screen leaves 853x480, for a picture of
// 1120x688. The window is drawn scaled down to fit the free area, keeping its
// aspect, and takes real clicks through the same scale.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include "support/x_input.h"
#include "support/x_server.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

class FittedMainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application reads the scale when it starts: before any exists.
        static testing::XServer* server = new testing::XServer(1280, 720);
        server_ = server;
        if (!server->running()) return;
        ::setenv("DISPLAY", server->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_SCREEN_SCALE_FACTORS", "1.5", 1);
    }

    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << "no X server: " << server_->error();
        rig_ = std::make_unique<testing::ProgramRig>();
        input_ = std::make_unique<testing::XInput>();
        ASSERT_TRUE(input_->connected());
        MainWindow& window = *rig_->window;
        ASSERT_TRUE(window.buildMainWindow());
        rig_->start(false);
        window.ShowMainWindow(true, false);
        ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    }

    SkinPage& mainPage() { return *rig_->window->pages().mainPage(); }
    // A control's centre on the screen, in the server's (device) pixels.
    QPoint onScreen(const char* control) {
        const SkinControl* c = mainPage().FindSkinControl(control);
        EXPECT_NE(c, nullptr) << control;
        if (!c) return {};
        // The page's point, at the scale the window shows its picture.
        const double shown = static_cast<double>(mainPage().picture()->width()) * mainPage().pictureScale() /
                             mainPage().normalImage().width();
        const SkinRect& r = c->main.rect;
        const QPoint centre(static_cast<int>((r.left + r.width() / 2) * shown),
                            static_cast<int>((r.top + r.height() / 2) * shown));
        return mainPage().picture()->mapToGlobal(centre) * rig_->window->devicePixelRatioF();
    }

    inline static const testing::XServer* server_ = nullptr;
    std::unique_ptr<testing::ProgramRig> rig_;
    std::unique_ptr<testing::XInput> input_;
};

TEST_F(FittedMainWindow, FitsTheFreeAreaKeepingItsAspectAndTakesClicksThroughTheScale) {
    MainWindow& window = *rig_->window;
    const QRect free = window.screen()->availableGeometry();
    ASSERT_LT(free.height(), 688) << "the screen is to be smaller than the picture";
    const QSize picture = mainPage().normalImage().size() / mainPage().pictureScale();
    EXPECT_TRUE(free.contains(window.frameGeometry())) << "inside the free area";
    // Kept in aspect, and as large as the area lets it be.
    EXPECT_NEAR(static_cast<double>(window.width()) / window.height(),
                static_cast<double>(picture.width()) / picture.height(), 0.01);
    EXPECT_GE(window.height(), free.height() - 1);

    // The commands along the edges are on the screen.
    const QRect device(QPoint(0, 0), window.screen()->geometry().size() * window.devicePixelRatioF());
    for (const char* command : {"Exit", "Min", "Language", "Ok", "Cancel"})
        EXPECT_TRUE(device.contains(onScreen(command))) << command;

    // A real click on a tab, at its place in the scaled window, switches
    // to its page.
    const int other = rig_->window->pages().lastPage() == kPerformancePage ? kAssignmentPage : kPerformancePage;
    const QPoint tab = onScreen(kPageTabs[other].data());
    input_->click(tab.x(), tab.y());
    EXPECT_TRUE(WaitFor([&] { return rig_->window->pages().lastPage() == other; }));
}

}  // namespace
}  // namespace varkel::app
