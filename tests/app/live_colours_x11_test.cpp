// The live key colours on an X server: read while the window can be seen,
// not while another window covers it whole, and at once when it is
// uncovered.
#include "x11_test.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "lighting/lighting_pages.h"
#include "lighting/live_key_colours.h"
#include "support/program_rig.h"

namespace varkel::testing {
namespace {

class LiveColoursOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (!x11Ready()) return;
        rig_ = std::make_unique<ProgramRig>();
        rig_->model.setRecording(true);
        ASSERT_TRUE(rig_->window->buildMainWindow());
        rig_->start(false);
        ASSERT_TRUE(rig_->plug());
        ASSERT_TRUE(WaitFor([&] { return rig_->window->windowHandle() && rig_->window->windowHandle()->isExposed(); }));
    }

    const lighting::LiveKeyColours& live() { return rig_->window->lighting().liveColours(); }
    // How often the keyboard was asked for its LED colours.
    long colourReads() const {
        const std::vector<std::string> wire = ShortWire(rig_->model.recorded());
        return std::count(wire.begin(), wire.end(), "get19");
    }
    // A plain window of the test over `area` of the screen.
    std::unique_ptr<QWidget> coverWith(const QRect& area) {
        auto cover = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        cover->setGeometry(area);
        cover->show();
        cover->raise();
        return cover;
    }

    std::unique_ptr<ProgramRig> rig_;
};

TEST_F(LiveColoursOnX11, ACoveredWindowReadsNoColoursAndAnUncoveredOneAtOnce) {
    ASSERT_TRUE(WaitFor([&] { return live().running() && colourReads() > 1; })) << "read while seen";
    const QRect frame = rig_->window->frameGeometry();

    // Half covered: still seen.
    auto half = coverWith(QRect(frame.topLeft(), QSize(frame.width() / 2, frame.height())));
    ASSERT_TRUE(WaitFor([&] { return half->windowHandle()->isExposed(); }));
    const long beforeHalf = colourReads();
    EXPECT_TRUE(WaitFor([&] { return colourReads() > beforeHalf; })) << "half covered, the colours go on";
    EXPECT_FALSE(live().covered());
    half.reset();

    // Wholly covered: the clock stops, and nothing is read.
    auto whole = coverWith(frame.adjusted(-10, -10, 10, 10));
    ASSERT_TRUE(WaitFor([&] { return live().covered(); })) << "the X server tells the window it is covered";
    EXPECT_FALSE(live().running());
    const long whileCovered = colourReads();
    ASSERT_TRUE(WaitFor([&] { return whole->windowHandle()->isExposed(); }));
    EXPECT_EQ(colourReads(), whileCovered);

    // Uncovered: read again at once, and the clock runs.
    whole.reset();
    EXPECT_TRUE(WaitFor([&] { return colourReads() > whileCovered; }));
    EXPECT_TRUE(live().running());
}

}  // namespace
}  // namespace varkel::testing
