// Skin pages: creation, state looks, slanted drawing and hit testing, the
// press-move-release click rules, captions, dragging the owner, the rubber
// band, clearing the hover when the pointer leaves, clicks made with
// real mouse events, and the pictures read again at another scale.
#include "support/page_fixture.h"

#include "skin/skin_picture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

namespace varkel {
namespace {

using test::Click;
using test::kDisableColour;
using test::kDownColour;
using test::kNormalColour;
using test::kOverColour;
using test::PageTest;
using test::PixelOf;

TEST_F(PageTest, MissingDescriptionGivesNoPageAndMissingNormalGivesNoControls) {
    EXPECT_EQ(OpenPage("absent.ini"), nullptr);

    // A missing description gives no page, but a missing normal image gives a page without
    // controls, although the file lists A. The calls below then have to cope with a null back
    // buffer and an unknown name.
    folder.writeText("nonormal.ini", "[SCREEN]\nNormal=absent.bmp\n[BUTTONPOS]\n1=A,1,1,5,5\n");
    auto page = OpenPage("nonormal.ini");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->controls().empty());
    EXPECT_TRUE(page->backBuffer().isNull());
    page->RedrawSkinPage();  // nothing to draw, nothing breaks
    page->SetControlCaption("A", "x");
}

TEST_F(PageTest, PicturePlacedAtItsPositionWithTheNormalImageAndDefaultTextColour) {
    folder.write("n.bmp", test::Bmp24(20, 10, [](int x, int) { return x < 10 ? 0x000000u : 0x123456u; }));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=Dark,0,0,10,10\n2=Light,10,0,10,10\n");
    owner = std::make_unique<QWidget>();
    auto page = SkinPage::CreateSkinPage(folder.path(), "p.ini", owner.get(), {}, 7, 9);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->picture()->geometry(), QRect(7, 9, 20, 10));
    // The default text colour is the inverse of the look under the control: black gives white, and
    // 0xFFFFFF - 0x123456 = 0xEDCBA9.
    EXPECT_EQ(page->FindSkinControl("Dark")->fonts[kFontNormal].colour, 0xFFFFFFu);
    EXPECT_EQ(page->FindSkinControl("Light")->fonts[kFontOver].colour, 0xEDCBA9u);
    EXPECT_EQ(PixelOf(*page, 15, 5), 0x123456u);
}

TEST_F(PageTest, StateLookFollowsVisibleCheckedEnabledOverPressed) {
    struct Case {
        bool visible, checked, enabled, over, pressed, withDisable;
        PackedColour expected;
    };
    // Read together, the rows give the order of precedence: checked wins over disabled, disabled
    // over pressed, and pressed over hovered. Without a Disable image a disabled control falls
    // back to Normal.
    const Case cases[] = {
        {true, false, true, false, false, true, kNormalColour},
        {true, false, true, true, false, true, kOverColour},
        {true, false, true, true, true, true, kDownColour},
        {true, true, true, false, false, true, kDownColour},
        {true, true, false, true, false, true, kDownColour},
        {true, false, false, true, true, true, kDisableColour},
        {true, false, false, false, false, false, kNormalColour},  // no Disable image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.checked << c.enabled << c.over << c.pressed << c.withDisable);
        auto page = MakePage({"A,10,10,20,20"}, 60, 40, c.withDisable);
        SkinControl& a = *page->FindSkinControl("A");
        // The fields are set directly and drawn by one DrawControl call, so the choice of look is
        // tested apart from the mouse and setter rules.
        a.visible = c.visible;
        a.checked = c.checked;
        a.enabled = c.enabled;
        a.main.over = c.over;
        a.main.pressed = c.pressed;
        page->DrawControl(a);
        EXPECT_EQ(PixelOf(*page, 15, 15), c.expected);
        EXPECT_EQ(PixelOf(*page, 5, 5), kNormalColour);
    }
}

TEST_F(PageTest, DownAndDisableKeepOnlyTheControlsDrawnInThemUntilOthersTakeTheLook) {
    auto page = MakePage({"A,0,0,10,10", "B,20,0,10,10", "C,40,0,10,10"}, 60, 20);
    // The hold lets both states be in place before they are drawn, so Down is needed for A and
    // Disable for B, while C has a part in neither.
    page->HoldRedraws();
    page->SetControlChecked("A", true);
    page->SetControlEnabled("B", false);
    page->ReleaseRedraws();
    const qsizetype firstDrawn = page->pictureBytes();
    EXPECT_EQ(PixelOf(*page, 5, 5), kDownColour);
    EXPECT_EQ(PixelOf(*page, 25, 5), kDisableColour);
    EXPECT_EQ(PixelOf(*page, 45, 5), kNormalColour);

    // C was in neither look: its parts are read the first time it takes one.
    page->SetControlChecked("C", true);
    EXPECT_EQ(PixelOf(*page, 45, 5), kDownColour);
    const qsizetype withCDown = page->pictureBytes();
    EXPECT_GT(withCDown, firstDrawn);
    page->SetControlChecked("C", false);
    // C is unchecked first because checked wins over disabled; otherwise it would keep the Down
    // look and its Disable part would not be needed.
    page->SetControlEnabled("C", false);
    EXPECT_EQ(PixelOf(*page, 45, 5), kDisableColour);
    EXPECT_GT(page->pictureBytes(), withCDown);
    // Parts once read stay: the looks go back and forth without reading again.
    const qsizetype all = page->pictureBytes();
    page->SetControlEnabled("C", true);
    page->SetControlChecked("C", true);
    EXPECT_EQ(PixelOf(*page, 45, 5), kDownColour);
    EXPECT_EQ(page->pictureBytes(), all);
}

TEST_F(PageTest, HiddenControlKeepsItsLastLook) {
    auto page = MakePage({"A,10,10,20,20"});
    page->SetControlChecked("A", true);
    EXPECT_EQ(PixelOf(*page, 15, 15), kDownColour);
    page->SetControlVisible("A", false);
    // The full redraw passes over the hidden control and does not put the Normal look back in its
    // place either.
    page->RedrawSkinPage();
    EXPECT_EQ(PixelOf(*page, 15, 15), kDownColour);
    pointer.down = true;
    page->MouseEvent(15, 15, true, true);  // an invisible control is not hit
    EXPECT_FALSE(page->FindSkinControl("A")->main.over);
}

TEST_F(PageTest, SlantedLookIsCopiedRowByRow) {
    // slantX 4 over 8 rows: row r starts at left + trunc((8 - r) * 0.5 + 0.5).
    auto page = MakePage({"S,10,0,10,8,4", "T,40,10,4,6,0,3"});
    SkinControl& s = *page->FindSkinControl("S");
    s.main.over = true;
    page->DrawControl(s);
    // Row 0 gives trunc(4.5) = 4 and so 14, row 1 gives trunc(4.0) = 4 again, row 2 trunc(3.5) =
    // 3, down to row 7 with trunc(1.0) = 1 and so 11. The last row is still shifted by 1.
    const int starts[8] = {14, 14, 13, 13, 12, 12, 11, 11};
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(PixelOf(*page, starts[row] - 1, row), kNormalColour);
        EXPECT_EQ(PixelOf(*page, starts[row], row), kOverColour);
        EXPECT_EQ(PixelOf(*page, starts[row] + 9, row), kOverColour);
        EXPECT_EQ(PixelOf(*page, starts[row] + 10, row), kNormalColour);
    }
    // slantY 3 shifts the copied rows down by 3.
    SkinControl& t = *page->FindSkinControl("T");
    t.main.over = true;
    page->DrawControl(t);
    EXPECT_EQ(PixelOf(*page, 41, 12), kNormalColour);
    EXPECT_EQ(PixelOf(*page, 41, 13), kOverColour);
    EXPECT_EQ(PixelOf(*page, 41, 18), kOverColour);
    EXPECT_EQ(PixelOf(*page, 41, 19), kNormalColour);
}

TEST_F(PageTest, SlantedHitTestFollowsTheParallelogram) {
    auto page = MakePage({"S,10,0,10,8,4"});
    struct Probe {
        int x, y;
        bool inside;
    };
    // Top row spans 14..24, bottom row 10..20 (edges inclusive).
    const Probe probes[] = {{14, 0, true}, {24, 0, true}, {12, 0, false}, {10, 8, true},
                            {20, 8, true}, {22, 8, false}, {25, 4, false}, {9, 8, false}};
    // The hit area is one pixel larger than the drawn look: (24, 0) hits although the look's top
    // row ends at 23, and y 8 hits although the drawn rows are 0 to 7. Halfway down the span is 12
    // to 22, which leaves 25 out.
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        page->MouseEvent(p.x, p.y, false, true);
        EXPECT_EQ(page->FindSkinControl("S")->main.over, p.inside);
    }
}

TEST_F(PageTest, ClickNeedsPressAndReleaseInsideWhileCaptured) {
    auto page = MakePage({"A,10,10,20,20", "B,50,10,20,20"});
    // Press, leave, release outside: no click.
    page->MouseEvent(15, 15, true, true);
    // The pressed control captures the mouse until release. Moving off it lifts the Down look but
    // keeps the capture, so B stays unlit and a release over B clicks neither.
    EXPECT_EQ(page->capturedControl(), page->FindSkinControl("A"));
    EXPECT_EQ(PixelOf(*page, 15, 15), kDownColour);
    page->MouseEvent(55, 15, true, true);
    EXPECT_EQ(PixelOf(*page, 15, 15), kNormalColour);
    EXPECT_FALSE(page->FindSkinControl("B")->main.over);  // A owns the mouse
    page->MouseEvent(55, 15, false, true);
    EXPECT_TRUE(clicks.empty());
    // Press, leave, come back, release: one click.
    page->MouseEvent(15, 15, true, true);
    page->MouseEvent(55, 15, true, true);
    page->MouseEvent(16, 16, true, true);
    page->MouseEvent(16, 16, false, true);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    EXPECT_EQ(PixelOf(*page, 15, 15), kOverColour);
}

TEST_F(PageTest, NoHoverOrClickWhileTheOwnerIsNotInFront) {
    auto page = MakePage({"A,10,10,20,20"});
    page->MouseEvent(15, 15, false, false);
    EXPECT_EQ(PixelOf(*page, 15, 15), kNormalColour);
    // The last argument says whether the owner is in front. While it is false, even a press and
    // release inside A give no click.
    page->MouseEvent(15, 15, true, false);
    page->MouseEvent(15, 15, false, false);
    EXPECT_TRUE(clicks.empty());
    page->SetControlEnabled("A", false);
    Click(*page, pointer, 15, 15);
    EXPECT_TRUE(clicks.empty());  // disabled
}

TEST_F(PageTest, ButtonPressedElsewhereCountsAsDownOnEntering) {
    auto page = MakePage({"A,10,10,20,20"});
    // With dragging allowed, the press on the empty spot would start moving the owner, and the
    // move that follows would not count as a press on A.
    page->dragAllowed = false;
    page->MouseEvent(2, 2, true, true);
    page->MouseEvent(15, 15, true, true);
    EXPECT_TRUE(page->FindSkinControl("A")->main.pressed);
    page->MouseEvent(15, 15, false, true);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(PageTest, FitHitAreaWithEmptyCaptionCannotBeClicked) {
    auto page = MakePage({"A,10,10,80,20"});
    page->SetControlText("A", "", {10, 0, 0xFFFFFF}, {.fit = true});
    Click(*page, pointer, 20, 20);
    EXPECT_TRUE(clicks.empty());
    // With a caption the hit area shrinks to the text, 4 pixels in.
    page->SetControlText("A", "Hi", {10, 0, 0xFFFFFF}, {.fit = true});
    // The hit area starts at 10 + 4 = 14 and ends with the text, so x 16 clicks and x 80 does not,
    // although the control reaches to 90.
    const SkinRect hit = page->FindSkinControl("A")->main.rect;
    EXPECT_EQ(hit.left, 14);
    EXPECT_LT(hit.right, 50);
    Click(*page, pointer, 16, 20);
    Click(*page, pointer, 80, 20);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

// The columns of the text rectangle that hold caption pixels.
std::pair<int, int> LitColumns(const SkinPage& page, const SkinRect& r) {
    // Whole rows of the page are searched, not just the width of r, so text that spills out at the
    // sides is found. The caller must keep other drawing out of these rows. Both results stay at
    // -1 when nothing was drawn.
    int first = -1;
    int last = -1;
    for (int x = 0; x < page.backBuffer().width(); ++x) {
        for (int y = r.top; y < r.bottom; ++y) {
            if (PixelOf(page, x, y) == kNormalColour) continue;
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST_F(PageTest, CaptionsAreInsetFourPixelsAndClippedToTheTextRectangle) {
    auto page = MakePage({"L,10,10,100,30", "R,10,50,100,30", "C,10,90,30,30"}, 140, 130);
    page->SetControlText("L", "IIII", {12, 0, 0xFFFFFF});
    page->SetControlText("R", "IIII", {12, 0, 0xFFFFFF}, {.align = TextAlign::Right});
    const auto [leftFirst, leftLast] = LitColumns(*page, {10, 10, 110, 40});
    // The text starts at 10 + 4 = 14, and the range up to 17 leaves room for the blank edge a font
    // puts beside a glyph. On the right the last pixel may be 110 - 4 - 1 = 105.
    EXPECT_GE(leftFirst, 14);
    EXPECT_LE(leftFirst, 17);
    const auto [rightFirst, rightLast] = LitColumns(*page, {10, 50, 110, 80});
    EXPECT_LE(rightLast, 105);
    EXPECT_GE(rightLast, 102);
    // A long word-wrapped caption stays inside its control.
    page->SetControlText("C", "a long caption that wraps over many lines", {12, 0, 0xFFFFFF}, {.align = TextAlign::Centre, .wrap = true});
    const auto [cFirst, cLast] = LitColumns(*page, {10, 90, 40, 120});
    EXPECT_GE(cFirst, 10);
    EXPECT_LE(cLast, 39);
    EXPECT_GE(cLast, cFirst);
}

// Counts the owner's move notices as an event filter; returning false lets the event go on to the
// widget.
class MoveCounter : public QObject {
public:
    int moves = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == kSkinOwnerMovedEvent) ++moves;
        return false;
    }
};

TEST_F(PageTest, DraggingAnEmptySpotMovesTheOwnerAndPostsANoticeEachMove) {
    auto page = MakePage({"A,10,10,20,20"});
    owner->move(100, 100);
    MoveCounter counter;
    owner->installEventFilter(&counter);
    // The positions are the events' own, on the page: as the owner follows
    // the pointer, the pointer stays over the same page point.
    page->MouseEvent(80, 40, true, true);
    ASSERT_TRUE(page->isDragActive());
    // The offset from the grabbed point moves the owner: (90, 35) - (80, 40) = (10, -5) takes it
    // from (100, 100) to (110, 95), and the next move adds (2, 0).
    page->MouseEvent(90, 35, true, true);
    ASSERT_EQ(owner->pos(), QPoint(110, 95));
    page->MouseEvent(82, 40, true, true);
    page->MouseEvent(80, 40, true, true);  // back on the grabbed point, no movement, no notice
    // The notices are posted, not sent, so the counter sees them once the queue is run here.
    QCoreApplication::sendPostedEvents(owner.get());
    EXPECT_EQ(owner->pos(), QPoint(112, 95));
    EXPECT_EQ(counter.moves, 2);
    page->MouseEvent(80, 40, false, true);
    EXPECT_FALSE(page->isDragActive());

    // Selection mode without the selection enabled: nothing moves or selects.
    page->selectionMode = true;
    // A band from (80, 40) to (10, 10) would cover A, and a drag would move the owner. The checks
    // below show that the mode flag alone causes neither.
    page->MouseEvent(80, 40, true, true);
    page->MouseEvent(10, 10, true, true);
    page->MouseEvent(10, 10, false, true);
    EXPECT_EQ(owner->pos(), QPoint(112, 95));
    EXPECT_FALSE(page->IsControlChecked("A"));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PageTest, RubberBandChecksTheSelectedAndCtrlToggles) {
    auto page = MakePage({"K1,10,10,10,10", "K2,30,10,10,10", "K3,50,10,10,10"});
    page->selectionMode = true;
    page->selectionEnabled = true;
    page->SetControlChecked("K1", true);
    auto drag = [&](QPoint from, QPoint to) {
        page->MouseEvent(from.x(), from.y(), true, true);
        page->MouseEvent(to.x(), to.y(), true, true);
        page->MouseEvent(to.x(), to.y(), false, true);
    };
    // Without Ctrl: the band over K2 and K3 checks them and unchecks K1.
    drag({26, 5}, {70, 30});
    EXPECT_FALSE(page->IsControlChecked("K1"));
    EXPECT_TRUE(page->IsControlChecked("K2"));
    EXPECT_TRUE(page->IsControlChecked("K3"));
    // A finished band calls the handler once, without a control, and not once for each control it
    // changed.
    EXPECT_EQ(clicks, std::vector<std::string>{"<none>"});
    // With Ctrl: the band over K2 (checked) and K1 toggles both; K3 stays.
    pointer.ctrl = true;
    // This band spans x 5 to 42, so it covers K1 and K2 and stops short of K3, which starts at 50.
    drag({5, 5}, {42, 30});
    EXPECT_TRUE(page->IsControlChecked("K1"));
    EXPECT_FALSE(page->IsControlChecked("K2"));
    EXPECT_TRUE(page->IsControlChecked("K3"));
    // The band shows while dragging and the next flush erases it.
    auto* picture = static_cast<SkinPicture*>(page->picture());
    page->MouseEvent(5, 5, true, true);
    page->MouseEvent(30, 30, true, true);
    EXPECT_TRUE(picture->rubberBand().has_value());
    page->MouseEvent(30, 30, false, true);
    EXPECT_FALSE(picture->rubberBand().has_value());
}

TEST_F(PageTest, LeavingOrDisablingThePictureClearsTheHover) {
    auto page = MakePage({"A,10,10,20,20"});
    const auto hover = [&] {
        page->MouseEvent(15, 15, false, true);
        // A failing ASSERT returns from the lambda only, and the test goes on after the call.
        ASSERT_EQ(PixelOf(*page, 15, 15), kOverColour);
    };
    hover();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(page->picture(), &leave);
    EXPECT_FALSE(page->FindSkinControl("A")->main.over);
    EXPECT_EQ(PixelOf(*page, 15, 15), kNormalColour);

    hover();
    // A disabled widget gets no more mouse events from Qt, so the hover look would stay lit if
    // disabling did not clear it.
    page->picture()->setEnabled(false);
    EXPECT_FALSE(page->FindSkinControl("A")->main.over);
    EXPECT_EQ(PixelOf(*page, 15, 15), kNormalColour);
}

// Press and release as the window system delivers them to the picture.
void RealClick(QWidget* picture, test::FakePointer& pointer, QPoint at) {
    // The fake pointer is set before each event, so the button state is the same whether it is
    // asked of the pointer or read from the event.
    pointer.down = true;
    QMouseEvent press(QEvent::MouseButtonPress, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    pointer.down = false;
    // Qt lists the buttons still held after a release, so that list is empty here while the button
    // that changed is the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &release);
}

TEST_F(PageTest, RealClicksReachTheHandlerAfterTheMouseEventEvenOnAnInactiveWindow) {
    auto page = MakePage({"A,10,10,20,20"});
    pointer.front = false;  // the window's activation comes after the press
    RealClick(page->picture(), pointer, {15, 15});
    EXPECT_TRUE(clicks.empty()) << "the handler runs from the event queue, not inside the mouse event";
    // Runs the events posted to the page, which is where the queued click waits.
    QCoreApplication::sendPostedEvents(page.get());
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});

    // Hover alone still needs the window in front.
    page->ResetSkinPageMouse();
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 15), page->picture()->mapToGlobal(QPointF(15, 15)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page->picture(), &move);
    EXPECT_EQ(PixelOf(*page, 15, 15), kNormalColour);

    // A page freed before its queued click runs drops the click.
    RealClick(page->picture(), pointer, {15, 15});
    // Qt removes the events posted to an object when the object is destroyed, so the queued click
    // cannot run on a freed page.
    page.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(PageTest, ResetMouseClearsHoverAndFireClickCallsTheHandler) {
    auto page = MakePage({"A,10,10,20,20", "A,40,10,20,20"});
    page->MouseEvent(15, 15, false, true);
    page->ResetSkinPageMouse();
    EXPECT_FALSE(page->FindSkinControl("A")->main.over);
    // FireControlClick reaches the handler without a mouse event. Two controls are named A, yet
    // one call is logged, and the unknown name is passed over.
    page->FireControlClick("A");
    page->FireControlClick("Nope");
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    // Two lines with one name both create controls; lookups find the first.
    EXPECT_EQ(page->controls().size(), 2u);
    EXPECT_EQ(page->FindSkinControl("A")->lookRect.left, 10);
    const std::string_view names[] = {"X", "A", "A"};
    // The search gives the first match, at 1, and compares with case, so a lower-case a gives -1.
    EXPECT_EQ(IndexOfControlName(names, "A"), 1);
    EXPECT_EQ(IndexOfControlName(names, "a"), -1);
}

TEST_F(PageTest, PicturesReadAgainAtAnotherScaleKeepEveryControlsState) {
    // Each picture for twice the resolution is striped where the plain one
    // is flat, so that a page drawn from the plain ones, doubled, shows none
    // of the stripes. The mask is left plain.
    auto striped = [](PackedColour a, PackedColour b) {
        return test::Bmp24(16, 4, [=](int x, int) { return x % 2 ? a : b; });
    };
    folder.write("n.bmp", test::SolidBmp24(8, 2, 0xC8C8C8));
    folder.write("n@2x.bmp", striped(0xC8C8C8, 0x646464));
    folder.write("d.bmp", test::SolidBmp24(8, 2, 0x204020));
    folder.write("d@2x.bmp", striped(0x204020, 0x102010));
    folder.write("m.bmp", test::SolidBmp24(8, 2, 0x000000));
    folder.write("r.bmp", test::SolidBmp24(2, 2, 0x3030A0));
    folder.write("r@2x.bmp", test::Bmp24(4, 4, [](int x, int) { return x % 2 ? 0x3030A0u : 0x0000FFu; }));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\nDown=d.bmp\nMask=m.bmp\n[BUTTONPOS]\n"
                              "1=K,0,0,2,2\n2=C,2,0,2,2\n3=R,4,0,2,2\n4=S,6,0,2,2\n");
    auto page = OpenPage("p.ini");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->pictureScale(), 1);
    page->MakeTintArea("K", 255);
    page->SetControlColour("K", 0xFF0000, 128);
    page->MakeCheckControl("C", 0);
    page->SetControlChecked("C", true);
    page->ReplaceControlImages("R", folder.path(), "r.bmp", "r.bmp", "r.bmp", "r.bmp", false);
    page->SetControlCaption("S", "x");
    page->RedrawSkinPage();
    const QImage before = page->backBuffer().copy();

    ASSERT_TRUE(page->SetPictureScale(2));
    EXPECT_EQ(page->backBuffer().size(), QSize(16, 4));
    EXPECT_TRUE(page->IsControlChecked("C"));
    // The checked control in the Down look, the replaced control from its
    // own picture for twice the resolution, the page from its own.
    EXPECT_EQ(PixelOf(*page, 4, 0), 0x102010u);
    EXPECT_EQ(PixelOf(*page, 5, 0), 0x204020u);
    EXPECT_EQ(PixelOf(*page, 8, 1), 0x0000FFu);
    EXPECT_EQ(PixelOf(*page, 9, 1), 0x3030A0u);
    EXPECT_EQ(PixelOf(*page, 14, 3), 0x646464u);
    // The key is tinted over both of its columns' colours.
    EXPECT_NE(PixelOf(*page, 0, 0), PixelOf(*page, 1, 0));
    EXPECT_NE(PixelOf(*page, 0, 0), 0x646464u);
    EXPECT_FALSE(page->SetPictureScale(2)) << "already at that scale";

    ASSERT_TRUE(page->SetPictureScale(1));
    EXPECT_EQ(page->backBuffer(), before) << "back to the plain pictures, drawn as before";
}

TEST_F(PageTest, ASkinWithoutPicturesForTwiceTheResolutionStaysAtOne) {
    folder.write("n.bmp", test::SolidBmp24(8, 2, 0xC8C8C8));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=A,0,0,2,2\n");
    auto page = OpenPage("p.ini");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->SetPictureScale(2));
    EXPECT_EQ(page->pictureScale(), 1);
    EXPECT_EQ(page->backBuffer().size(), QSize(8, 2));
}

}  // namespace
}  // namespace varkel
