// Control kinds: check controls and radio groups, colour cells, tint areas,
// number controls, sliders, pasted control images and attached labels.
#include "support/page_fixture.h"

#include "skin/skin_pixels.h"

namespace varkel {
namespace {

using test::Bmp24;
using test::Click;
using test::kDownColour;
using test::kNormalColour;
using test::kOverColour;
using test::PageTest;
using test::PixelOf;
using test::SolidBmp24;

// The clicks log gains a name when the handler runs, so it tells a refused click from an accepted
// one. Group id 0 ties R1, R2 and R3 together, while -1 leaves Solo without partners.
TEST_F(PageTest, RadioGroupChecksOneAndCallsTheHandlerOnce) {
    auto page = MakePage({"R1,0,0,20,20", "R2,30,0,20,20", "R3,60,0,20,20", "Solo,90,0,20,20"});
    const std::string_view group[] = {"R1", "R2", "R3"};
    page->MakeCheckControls(group, 0);
    page->MakeCheckControl("Solo", -1);
    page->SetControlChecked("R1", true);

    Click(*page, pointer, 35, 5);
    EXPECT_TRUE(page->IsControlChecked("R2"));
    EXPECT_FALSE(page->IsControlChecked("R1"));
    EXPECT_EQ(PixelOf(*page, 5, 5), kNormalColour);
    EXPECT_EQ(PixelOf(*page, 35, 5), kDownColour);
    // Again at once: the checked control needs the mouse to leave first.
    Click(*page, pointer, 35, 5);
    page->MouseEvent(25, 5, false, true);
    // Then a click on the checked member is refused by its rule.
    Click(*page, pointer, 35, 5);
    // Three clicks on R2 give one handler call: the second and third change neither the checked
    // state nor the log.
    EXPECT_EQ(clicks, std::vector<std::string>{"R2"});
    EXPECT_TRUE(page->IsControlChecked("R2"));

    // SetControlChecked may do what a click may not: it unchecks the checked member and leaves the
    // group with none checked.
    page->SetControlChecked("R2", false);
    for (auto name : group) EXPECT_FALSE(page->IsControlChecked(name));

    // An independent check control toggles on each click.
    Click(*page, pointer, 95, 5);
    page->MouseEvent(115, 50, false, true);
    Click(*page, pointer, 95, 5);
    EXPECT_FALSE(page->IsControlChecked("Solo"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"R2", "Solo", "Solo"}));
}

// Two pages get the same calls, one drawing at once and one under a hold, and must end with equal
// back buffers. A wrong order or a skipped control shows up as differing pixels.
TEST_F(PageTest, HeldChangesDrawNothingUntilReleasedAndThenAsIfDrawnOneByOne) {
    const std::vector<std::string> lines = {"R1,0,0,20,20",   "R2,30,0,20,20",   "Label,0,30,80,20",
                                            "Off,90,0,20,20", "Cell,90,30,20,20", "Shown,0,50,20,10"};
    auto setUp = [](SkinPage& page) {
        const std::string_view group[] = {"R1", "R2"};
        page.MakeCheckControls(group, 0);
        page.SetControlChecked("R1", true);
        page.SetControlChecked("R2", true);
        page.SetControlText("Label", QStringLiteral("Hello"), {10, kFontBold, 0xFFFFFF});
        page.SetControlEnabled("Off", false);
        page.MakeColourCell("Cell", false);
        page.SetControlColour("Cell", 0x00FF00, 0);
        // Drawn pressed, then hidden: its place keeps the pressed look.
        page.MakeCheckControl("Shown", -1);
        page.SetControlChecked("Shown", true);
        page.SetControlVisible("Shown", false);
    };
    auto drawn = MakePage(lines);
    // The fixture keeps the owner widget in one member, so the first page's owner is moved out to
    // stay alive while the second page is made.
    auto drawnOwner = std::move(owner);
    setUp(*drawn);

    auto held = MakePage(lines);
    const QImage untouched = held->backBuffer().copy();
    // Holds nest: two calls need two releases. The first release must leave the buffer untouched,
    // and the second one does the drawing.
    held->HoldRedraws();
    held->HoldRedraws();
    setUp(*held);
    held->ReleaseRedraws();
    EXPECT_EQ(held->backBuffer(), untouched) << "drawn while still held";
    held->ReleaseRedraws();
    EXPECT_EQ(held->backBuffer(), drawn->backBuffer());
    EXPECT_NE(held->backBuffer(), untouched);
    // Shown is already hidden when the hold ends. The release still has to paint the pressed look
    // it took before that, because direct drawing would have left it there.
    EXPECT_EQ(PixelOf(*held, 5, 55), kDownColour);
}

// The limit for near white lies at 230: column 1 at (230, 230, 230) is recoloured, column 2 misses
// by one in red and stays. The flag true asks for this recolouring, false fills the whole
// rectangle.
TEST_F(PageTest, ColourCellFillsOrRecoloursNearWhitePixels) {
    folder.write("n.bmp", Bmp24(20, 10, [](int x, int) -> PackedColour {
                     if (x == 1) return PackColour(230, 230, 230);
                     if (x == 2) return PackColour(229, 255, 255);
                     return 0x101010;
                 }));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=W,0,0,5,5\n2=F,10,0,5,5\n");
    auto page = OpenPage("p.ini");
    page->MakeColourCell("W", true);
    page->MakeColourCell("F", false);
    page->SetControlCaption("F", "X");
    page->SetControlColour("W", 0x0000FF, 100);
    page->SetControlColour("F", 0x00FF00, 100);
    EXPECT_EQ(PixelOf(*page, 1, 1), 0x0000FFu);
    EXPECT_EQ(PixelOf(*page, 2, 1), PackColour(229, 255, 255));
    EXPECT_EQ(PixelOf(*page, 0, 1), 0x101010u);
    for (int x = 10; x < 15; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_EQ(PixelOf(*page, x, y), 0x00FF00u);  // caption included
}

// At alpha 255 a channel becomes 255 * c >> 8, which turns 255 into 254 and 128 into 127, so the
// colour (255, 128, 0) arrives as (254, 127, 0).
TEST_F(PageTest, TintAreaBlendsDarkPixelsByAlpha) {
    // Column 0 dark (40), column 1 above the own-pixel threshold (60).
    folder.write("n.bmp", Bmp24(4, 2, [](int x, int) { return x == 1 ? 0x3C3C3Cu : 0x282828u; }));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=K,0,0,2,2\n");
    auto page = OpenPage("p.ini");
    page->MakeTintArea("K", 100);
    page->SetControlColour("K", PackColour(255, 128, 0), 0);
    // Alpha 0 must leave the pixel exact. The blend formula alone would give 255 * 40 >> 8 = 39,
    // one step darker than the 40 expected here.
    EXPECT_EQ(PixelOf(*page, 0, 0), 0x282828u);
    page->SetControlColour("K", PackColour(255, 128, 0), 255);
    EXPECT_EQ(PixelOf(*page, 0, 0), PackColour(254, 127, 0));
    EXPECT_EQ(PixelOf(*page, 1, 0), 0x3C3C3Cu);
    // Tinting never accumulates, and an invisible tint area is still drawn.
    page->SetControlVisible("K", false);
    page->RedrawSkinPage();
    EXPECT_EQ(PixelOf(*page, 0, 0), PackColour(254, 127, 0));
}

TEST_F(PageTest, TintAreaTakesANewColourOverItsLookUnlessSomethingWasDrawnOverIt) {
    // Even columns dark (tinted), odd ones bright (left alone); B, pressed,
    // covers the right half of K.
    folder.write("n.bmp", Bmp24(6, 2, [](int x, int) { return x % 2 == 0 ? 0x282828u : 0xC8C8C8u; }));
    folder.write("d.bmp", SolidBmp24(6, 2, kDownColour));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\nDown=d.bmp\n[BUTTONPOS]\n1=K,0,0,4,2\n2=B,2,0,4,2\n");
    auto page = OpenPage("p.ini");
    page->MakeTintArea("K", 255);
    page->MakeCheckControl("B", -1);
    const auto tinted = [](PackedColour c) {
        const auto blend = [](uint8_t v) { return static_cast<uint8_t>(255 * v >> 8); };  // alpha 255
        return PackColour(blend(RedOf(c)), blend(GreenOf(c)), blend(BlueOf(c)));
    };
    // After the first colour, column 0 holds a channel of 254 in the back buffer and is no longer
    // dark. The later colours land there only if the pixels to tint are picked from the skin's
    // look and not from what was drawn.
    for (const PackedColour colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {  // a new colour over the same look
        page->SetControlColour("K", colour, 255);
        EXPECT_EQ(PixelOf(*page, 0, 0), tinted(colour));
        EXPECT_EQ(PixelOf(*page, 1, 0), 0xC8C8C8u);
    }
    page->SetControlChecked("B", true);
    EXPECT_EQ(PixelOf(*page, 3, 0), kDownColour);
    // Drawn whole again, as K always was: its look over B's, then the tint.
    page->SetControlColour("K", 0xFFFFFF, 255);
    EXPECT_EQ(PixelOf(*page, 3, 0), 0xC8C8C8u);
    EXPECT_EQ(PixelOf(*page, 2, 0), 0xFEFEFEu);
}

// A mask of the page's size decides by itself: 10 per channel is near enough to black, 11 is not.
// The page's own pixels are 200 throughout, too bright for the own-pixel rule, so the tint in
// column 0 must come from the mask.
TEST_F(PageTest, TintAreaWithAPageSizedMaskTintsWhereTheMaskIsNearBlack) {
    folder.write("n.bmp", SolidBmp24(4, 2, 0xC8C8C8));
    folder.write("m.bmp", Bmp24(4, 2, [](int x, int) { return x == 0 ? 0x0A0A0Au : 0x0B0B0Bu; }));
    // This mask is black and as large as K, so using it would tint the whole of K. It is ignored
    // because it is smaller than the 4 by 2 page.
    folder.write("small.bmp", SolidBmp24(2, 2, 0));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\nMask=m.bmp\n[BUTTONPOS]\n1=K,0,0,2,2\n");
    auto page = OpenPage("p.ini");
    page->MakeTintArea("K", 255);
    page->SetControlColour("K", 0xFFFFFF, 255);
    EXPECT_EQ(PixelOf(*page, 0, 0), 0xFEFEFEu);
    EXPECT_EQ(PixelOf(*page, 1, 0), 0xC8C8C8u);
    // A mask smaller than the page: the bright own pixels are left alone.
    folder.writeText("q.ini", "[SCREEN]\nNormal=n.bmp\nMask=small.bmp\n[BUTTONPOS]\n1=K,0,0,2,2\n");
    auto second = OpenPage("q.ini");
    second->MakeTintArea("K", 255);
    second->SetControlColour("K", 0xFFFFFF, 255);
    EXPECT_EQ(PixelOf(*second, 0, 0), 0xC8C8C8u);
}

TEST_F(PageTest, TintAreaBlendsEveryMarkedPixelOfLongAndShortRuns) {
    // Runs of many lengths on rows of odd width, the area away from the
    // page's corner: each pixel is checked against the blend, with the mask
    // and with the area's own dark pixels.
    const int w = 61;
    const int h = 5;
    // On row 0 columns 0 to 2 give 0, 7 and 14 and are marked, column 3 gives 21 and is not. The x
    // % 17 term adds columns: on row 5 column 0 gives 15 and is marked by that term alone.
    const auto marked = [](int x, int y) { return (x * 7 + y * 3) % 23 < 15 || x % 17 == 0; };
    const auto look = [](int x, int y) {
        return PackColour(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 40), static_cast<uint8_t>(255 - x));
    };
    const auto ownLook = [&](int x, int y) {
        // Marked pixels get 0 to 50 and the others start at 51, the two sides of the own-pixel
        // limit. Green is half as large, so an unmarked pixel can have a dark green and must still
        // be left alone.
        const auto v = static_cast<uint8_t>(marked(x, y) ? (x + y) % 51 : 51 + x);
        return PackColour(v, static_cast<uint8_t>(v / 2), v);
    };
    const PackedColour colour = PackColour(250, 20, 130);
    for (const bool withMask : {true, false}) {
        const auto normal = [&](int x, int y) { return withMask ? look(x, y) : ownLook(x, y); };
        folder.write("n.bmp", Bmp24(w + 3, h + 2, [&](int x, int y) { return normal(x, y); }));
        // An unmarked mask pixel has one channel at 11 and two at 0, so a single channel above 10
        // must be enough to keep the tint away.
        folder.write("m.bmp", Bmp24(w + 3, h + 2, [&](int x, int y) { return marked(x, y) ? 0x0A0A0Au : 0x0B0000u; }));
        // K starts at (2, 1) on a page 64 wide and 7 high, which leaves untinted columns and rows
        // on all four sides. A tint that runs past the area spoils one of them.
        folder.writeText("p.ini", std::string("[SCREEN]\nNormal=n.bmp\n") + (withMask ? "Mask=m.bmp\n" : "") +
                                      "[BUTTONPOS]\n1=K,2,1," + std::to_string(w) + "," + std::to_string(h) + "\n");
        auto page = OpenPage("p.ini");
        page->MakeTintArea("K", 255);
        for (const int alpha : {1, 99, 255}) {
            SCOPED_TRACE(::testing::Message() << "mask " << withMask << ", alpha " << alpha);
            page->SetControlColour("K", colour, alpha);
            int wrong = 0;
            for (int y = 0; y < h + 2; ++y) {
                for (int x = 0; x < w + 3; ++x) {
                    const PackedColour before = normal(x, y);
                    const bool inside = x >= 2 && x < 2 + w && y >= 1 && y < 1 + h;
                    const auto blend = [&](uint8_t c, uint8_t p) {
                        // The weights add up to 255 but the sum is divided by 256 and the fraction
                        // dropped. With alpha 99, c = 250 and p = 40 this gives 24750 + 6240 =
                        // 30990, and 30990 >> 8 = 121.
                        return static_cast<uint8_t>((alpha * c + (255 - alpha) * p) >> 8);
                    };
                    const PackedColour expected =
                        inside && marked(x, y)
                            ? PackColour(blend(RedOf(colour), RedOf(before)), blend(GreenOf(colour), GreenOf(before)),
                                         blend(BlueOf(colour), BlueOf(before)))
                            : before;
                    wrong += PixelOf(*page, x, y) != expected ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(PageTest, NumberControlStepsWithinItsRange) {
    auto page = MakePage({"N,0,0,40,20"});
    // The numbers are minimum, maximum and value. The 9 lies above the maximum and is brought down
    // to 5; the flag true makes the control write its number into the caption.
    page->MakeSpinControl("N", 0, 5, 9, true);
    // This reference is still used after the second MakeSpinControl below, so that call has to set
    // up the existing control again and not replace the object.
    NumberControl& n = *page->FindControl<NumberControl>("N");
    EXPECT_EQ(n.value, 5);
    EXPECT_EQ(n.caption, "5");
    EXPECT_EQ(n.numberArea.rect, (SkinRect{0, 0, 24, 20}));
    EXPECT_EQ(n.upArea.rect, (SkinRect{25, 0, 40, 10}));
    EXPECT_EQ(n.downArea.rect, (SkinRect{25, 11, 40, 20}));

    Click(*page, pointer, 30, 4);  // up at the maximum
    EXPECT_TRUE(clicks.empty());
    Click(*page, pointer, 30, 15);  // down
    EXPECT_EQ(n.value, 4);
    EXPECT_EQ(n.caption, "4");
    Click(*page, pointer, 10, 10);  // the number itself
    EXPECT_EQ(clicks, std::vector<std::string>{"N"});
    // Pressing the down arrow shows the Down look there only.
    page->MouseEvent(30, 15, true, true);
    EXPECT_EQ(PixelOf(*page, 30, 15), kDownColour);
    EXPECT_EQ(PixelOf(*page, 30, 4), kNormalColour);
    page->MouseEvent(30, 15, false, true);

    page->MakeSpinControl("N", 0, 5, 0, false, "text");
    EXPECT_EQ(n.caption, "text");
    page->SetSpinValue("N", 3, "three");
    EXPECT_EQ(n.caption, "three");
    Click(*page, pointer, 30, 4);
    EXPECT_EQ(n.value, 4);
    // With the flag false a step clears the caption, so the text for 3 does not stay beside the
    // value 4. The new text has to come from the caller.
    EXPECT_EQ(n.caption, "");
}

class SliderTest : public PageTest {
protected:
    // Thumbs: up 6x8 for horizontal tracks, left 8x6 for vertical ones; the
    // key colour is white and one thumb pixel is red.
    void WriteThumbs() {
        // White is the key colour, so the thumb pixel at (2, 2) is the one really drawn. Sampling
        // there tells whether the thumb is shown; its other pixels show what lies beneath.
        auto thumb = [](int w, int h) {
            return Bmp24(w, h, [](int x, int y) { return (x == 2 && y == 2) ? 0x0000FFu : 0xFFFFFFu; });
        };
        folder.write("scroll_arrow_up.bmp", thumb(6, 8));
        folder.write("scroll_arrow_left.bmp", thumb(8, 6));
    }
};

TEST_F(SliderTest, ReversedSliderAtMinimumShowsItsThumbAtTheFarEnd) {
    WriteThumbs();
    auto page = MakePage({"H,10,0,100,8", "V,0,10,8,100"}, 120, 120);
    page->MakeSlider("H", "", 0, 3, 0, true, false);
    page->MakeSlider("V", "", 0, 3, 0, true, false);
    // H spans 10 to 110 and its thumb is 6 wide, so the reversed minimum sits at 104 to 110. A
    // vertical slider that is not reversed has its minimum at the bottom, so reversing puts V's
    // thumb at the top.
    EXPECT_EQ(page->FindControl<SliderControl>("H")->thumbArea.rect, (SkinRect{104, 0, 110, 8}));
    EXPECT_EQ(page->FindControl<SliderControl>("V")->thumbArea.rect, (SkinRect{0, 10, 8, 16}));
    page->SetSliderValue("H", 3);
    EXPECT_EQ(page->FindControl<SliderControl>("H")->thumbArea.rect, (SkinRect{10, 0, 16, 8}));
    // The thumb is drawn without its key colour; the lit part comes from Down.
    EXPECT_EQ(PixelOf(*page, 12, 2), 0x0000FFu);
    EXPECT_EQ(PixelOf(*page, 15, 2), kNormalColour);
    page->SetSliderValue("H", 2);
    // Value 2 is one step from the left end of this reversed slider. The lit part still runs from
    // the left end up to the thumb, and the track right of it stays Normal.
    const SkinRect thumb = page->FindControl<SliderControl>("H")->thumbArea.rect;
    EXPECT_EQ(PixelOf(*page, thumb.left - 2, 5), kDownColour);
    EXPECT_EQ(PixelOf(*page, thumb.right + 2, 5), kNormalColour);
    page->SetControlEnabled("H", false);
    EXPECT_EQ(PixelOf(*page, thumb.left + 2, 2), kNormalColour);  // only the track
}

TEST_F(SliderTest, ALitAreaPastTheTrackLeavesNothingBehindWhenTheThumbMoves) {
    WriteThumbs();
    auto page = MakePage({"H,20,0,80,8", "Ext,-8,0,10,8"}, 120, 20);
    page->MakeSlider("H", "Ext", 0, 10, 10, false, false);
    page->SetSliderValue("H", 0);
    // At the minimum the lit area reaches 8 px left of the track.
    EXPECT_EQ(PixelOf(*page, 14, 4), kDownColour);
    page->SetSliderValue("H", 10);
    // Column 14 lies outside the track, which starts at 20. Repainting the track alone would leave
    // old Down pixels there, so the redraw has to cover the former lit area too.
    EXPECT_EQ(PixelOf(*page, 14, 4), kNormalColour);
    EXPECT_EQ(PixelOf(*page, 90, 4), kDownColour);
}

TEST_F(SliderTest, TrackClicksTakeTheValueAtThePoint) {
    WriteThumbs();
    auto page = MakePage({"H,10,0,100,8", "V,0,10,8,100"}, 120, 120);
    page->MakeSlider("H", "", 0, 10, 0, false, false);
    page->MakeSlider("V", "", 0, 10, 0, false, false);
    // Usable range 13..107: x 60 is 47 of 94 steps of 10.
    Click(*page, pointer, 60, 4);
    EXPECT_EQ(page->FindControl<SliderControl>("H")->value, 5);
    // The usable range starts half a thumb in, at 10 + 3 = 13. The point 11 lies before it and is
    // held at the minimum.
    Click(*page, pointer, 11, 4);
    EXPECT_EQ(page->FindControl<SliderControl>("H")->value, 0);
    Click(*page, pointer, 11, 4);  // no change, no handler
    // Vertical values grow upwards.
    Click(*page, pointer, 4, 106);
    EXPECT_EQ(page->FindControl<SliderControl>("V")->value, 0);
    // The mouse leaves the thumb before it presses on the track.
    page->MouseEvent(4, 14, false, true);
    // Counted up from the lower end at 107, the point 14 is 93 px out of 94, and 93 * 10 / 94 =
    // 9.9 rounds to 10.
    Click(*page, pointer, 4, 14);
    EXPECT_EQ(page->FindControl<SliderControl>("V")->value, 10);
    EXPECT_EQ(clicks, (std::vector<std::string>{"H", "H", "V"}));
}

TEST_F(SliderTest, DraggingPastTheEndKeepsTheThumbInsideAndSnapsOnRelease) {
    WriteThumbs();
    auto page = MakePage({"H,10,0,100,8"}, 120, 20);
    page->MakeSlider("H", "", 0, 10, 5, false, false);
    SliderControl& h = *page->FindControl<SliderControl>("H");
    const SkinRect start = h.thumbArea.rect;
    const int cx = start.left + 3;
    page->MouseEvent(cx, 4, true, true);
    EXPECT_EQ(h.activeArea, SubArea::Thumb);
    page->MouseEvent(cx + 7, 4, true, true);  // the thumb follows the mouse
    EXPECT_EQ(h.thumbArea.rect.left, start.left + 7);
    page->MouseEvent(500, 4, true, true);
    EXPECT_EQ(h.thumbArea.rect.right, 110);
    EXPECT_EQ(h.value, 10);
    page->MouseEvent(500, 4, false, true);
    EXPECT_EQ(h.thumbArea.rect, (SkinRect{104, 0, 110, 8}));
    EXPECT_EQ(h.activeArea, SubArea::None);
    // Dragging back to a point between two values snaps to the nearer one.
    page->MouseEvent(107, 4, true, true);
    page->MouseEvent(62, 4, true, true);
    // While held, the thumb stays under the mouse at 62 - 3 = 59 and does not jump between values.
    // That place means 49 * 10 / 94 = 5.2, so the slider takes 5 and release moves the thumb to
    // 57.
    EXPECT_EQ(h.thumbArea.rect.left, 59);
    page->MouseEvent(62, 4, false, true);
    EXPECT_EQ(h.value, 5);
    EXPECT_EQ(h.thumbArea.rect.left, 10 + 47);
    EXPECT_FALSE(clicks.empty());
}

TEST_F(SliderTest, MissingThumbStillTakesValuesFromTrackClicks) {
    auto page = MakePage({"H,10,0,100,8", "Lit,0,2,10,4"}, 120, 20);
    page->MakeSlider("H", "Lit", 0, 100, 0, false, true);
    SliderControl& h = *page->FindControl<SliderControl>("H");
    EXPECT_TRUE(h.thumbArea.rect.isEmpty());
    EXPECT_FALSE(page->FindSkinControl("Lit")->visible);
    EXPECT_EQ(h.extentRect, (SkinRect{0, 2, 10, 6}));
    EXPECT_EQ(h.direction, kThumbDown);
    // Without a thumb no half width is taken off the ends, so the range is the whole track, 10 to
    // 110, and x 60 gives 50 of 100.
    Click(*page, pointer, 60, 4);
    EXPECT_EQ(h.value, 50);
    EXPECT_EQ(clicks, std::vector<std::string>{"H"});
}

TEST_F(PageTest, ReplacedImagesUseTheNormalFileForAMissingDisableFile) {
    auto page = MakePage({"A,10,10,4,4"});
    folder.write("rn.bmp", SolidBmp24(4, 4, 0x0000AA));
    folder.write("ro.bmp", SolidBmp24(4, 4, 0x00AA00));
    folder.write("rd.bmp", SolidBmp24(4, 4, 0xAA0000));
    // The last of the four files, for the disabled look, does not exist. The normal file takes its
    // place, so disabling A shows 0x0000AA.
    page->ReplaceControlImages("A", folder.path(), "rn.bmp", "ro.bmp", "rd.bmp", "absent.bmp", false);
    EXPECT_EQ(PixelOf(*page, 11, 11), 0x0000AAu);
    page->SetControlEnabled("A", false);
    EXPECT_EQ(PixelOf(*page, 11, 11), 0x0000AAu);
    page->SetControlEnabled("A", true);
    page->MouseEvent(11, 11, false, true);
    EXPECT_EQ(PixelOf(*page, 11, 11), 0x00AA00u);
    page->MouseEvent(11, 11, true, true);
    EXPECT_EQ(PixelOf(*page, 11, 11), 0xAA0000u);
    // Keep-position copies from the control's own place in the file.
    folder.write("big.bmp", Bmp24(20, 20, [](int x, int y) { return x >= 10 && y >= 10 ? 0x123456u : 0u; }));
    // With the flag true the pixels come from (10, 10) of the file, A's own position, where the
    // colour is 0x123456. Copying from the file's corner would give black.
    page->ReplaceControlImages("A", folder.path(), "big.bmp", "big.bmp", "big.bmp", "big.bmp", true);
    EXPECT_EQ(page->normalImage().pixelColor(11, 11), QColor(0x56, 0x34, 0x12));
}

TEST_F(PageTest, AttachedLabelPaintsTheSecondAreaInTheHostsState) {
    auto page = MakePage({"Tab,0,0,20,20", "Ext,40,0,20,20", "Hidden,80,0,20,20", "Host,80,30,20,20"});
    page->AttachControlLabel("Tab", "Ext", true);
    page->AttachControlLabel("Ext", "Tab", true);
    page->RedrawSkinPage();
    page->MouseEvent(45, 5, false, true);  // hovering one lights up both
    EXPECT_EQ(PixelOf(*page, 45, 5), kOverColour);
    EXPECT_EQ(PixelOf(*page, 5, 5), kOverColour);
    page->SetControlChecked("Tab", true);
    EXPECT_EQ(PixelOf(*page, 45, 5), kDownColour);

    page->SetControlCaption("Hidden", "label");
    // With the flag false the label control is hidden and the host keeps no name, but it still
    // remembers the rectangle. The failed attach below must not clear it.
    page->AttachControlLabel("Host", "Hidden", false);
    EXPECT_FALSE(page->FindSkinControl("Hidden")->visible);
    EXPECT_TRUE(page->FindSkinControl("Host")->attachedName.empty());
    page->AttachControlLabel("Host", "Nope", true);  // unknown: nothing changes
    EXPECT_EQ(page->FindSkinControl("Host")->attachedRect, (SkinRect{80, 0, 100, 20}));
}

}  // namespace
}  // namespace varkel

namespace varkel {
namespace {

// The parts a page keeps for a slider hold its lit area at every value, so
// moving the slider never reads its picture from the file again.
TEST(SliderSweep, HoldsTheLitAreaAtEveryThumbPosition) {
    struct Case {
        bool vertical;
        int direction;
        SkinRect extent;
    };
    const Case cases[] = {
        {true, kThumbUp, {}},           {false, kThumbLeft, {}},         {true, kThumbUp, {-3, 4, 5, 30}},
        {true, kThumbDown, {2, 6, 9, 20}}, {false, kThumbLeft, {5, -2, 45, 6}}, {false, kThumbRight, {-8, 3, 2, 12}},
    };
    for (const Case& k : cases) {
        SliderControl c;
        c.vertical = k.vertical;
        c.direction = k.direction;
        c.extentRect = k.extent;
        c.trackArea.rect = k.vertical ? SkinRect{40, 20, 52, 140} : SkinRect{30, 60, 190, 72};
        const int tw = 10, th = 8;
        const SkinRect& track = c.trackArea.rect;
        // sweep() is asked once, with the thumb at the track's top left corner, and its answer has
        // to hold for the other thumb positions as well.
        c.thumbArea.rect = {track.left, track.top, track.left + tw, track.top + th};  // as placed at some value
        const SkinRect sweep = c.sweep();
        const int span = k.vertical ? track.height() - th : track.width() - tw;
        for (int offset = 0; offset <= span; ++offset) {
            const SkinRect thumb = k.vertical
                                       ? SkinRect{track.left, track.bottom - th - offset, track.left + tw, track.bottom - offset}
                                       : SkinRect{track.left + offset, track.top, track.left + offset + tw, track.top + th};
            const SkinRect lit = c.litArea(thumb);
            // The intersection equals lit when lit lies wholly inside sweep, so a lit area that
            // sticks out by one pixel fails at that offset.
            ASSERT_EQ(Intersected(lit, sweep), lit) << "vertical " << k.vertical << " offset " << offset;
        }
    }
}

}  // namespace
}  // namespace varkel
