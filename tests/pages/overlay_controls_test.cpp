// Ordinary widgets laid over skin controls: rectangle, colours, font, the
// placed mark, and hiding them all when another page is shown.
#include "skin/contrast.h"
#include "pages/overlay_controls.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "skin/centred_edit.h"
#include "skin/contrast.h"
#include "support/page_fixture.h"

namespace varkel::pages {
namespace {

class OverlayTest : public test::PageTest {};

TEST_F(OverlayTest, TakesTheControlsRectangleFontAndColoursAndHidesTheControl) {
    auto page = MakePage({"Edit,10,20,60,30", "List,0,0,8,8"});
    ASSERT_TRUE(page);
    page->SetControlText("Edit", QString(), {12, kFontBold, 0x00FFFF}, {.align = TextAlign::Centre});
    // The page sits 5, 7 into its window.
    page->picture()->move(5, 7);
    CentredEdit edit(owner.get());
    QListWidget list(owner.get());

    ASSERT_TRUE(placeOverlayControl(page.get(), "Edit", edit, false));
    EXPECT_TRUE(isOverlayPlaced(edit));
    EXPECT_FALSE(edit.isHidden());
    EXPECT_FALSE(page->FindSkinControl("Edit")->visible);
    // An edit box is one line high, centred vertically in the control.
    EXPECT_EQ(edit.x(), 15);
    EXPECT_EQ(edit.width(), 60);
    EXPECT_LE(edit.height(), 30);
    EXPECT_NEAR(edit.y() + edit.height() / 2.0, 7 + 20 + 15, 1.0);
    EXPECT_EQ(edit.font().pixelSize(), 16);  // 12 points at 96 pixels per inch
    EXPECT_TRUE(edit.font().bold());
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10));  // the page behind it
    // The placeholder is dimmer than the text, yet reads on the box.
    const QColor hint = edit.palette().color(QPalette::PlaceholderText);
    EXPECT_NE(hint, QColor(0xFF, 0xFF, 0));
    EXPECT_GE(ContrastRatio(hint.rgb(), qRgb(0x30, 0x20, 0x10)), kTextContrast);

    // Given colours win; other widgets keep the whole rectangle.
    ASSERT_TRUE(placeOverlayControl(page.get(), "List", list, false, 0x00FF00, 0x000000));
    EXPECT_EQ(list.geometry(), QRect(5, 7, 8, 8));
    EXPECT_EQ(list.palette().color(QPalette::Text), QColor(0, 0xFF, 0));
    EXPECT_EQ(list.palette().color(QPalette::Base), QColor(0, 0, 0));

    // A text colour that would not read on the box gives way to white or
    // black, whichever reads better there.
    QLineEdit faint(owner.get());
    page->SetControlText("Edit", QString(), {12, 0, 0x101010});
    page->SetControlVisible("Edit", true);
    ASSERT_TRUE(placeOverlayControl(page.get(), "Edit", faint, false));
    EXPECT_EQ(faint.palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0xFF));

    hideOverlayControls(*owner);
    EXPECT_TRUE(edit.isHidden());
    EXPECT_TRUE(list.isHidden());
    EXPECT_FALSE(isOverlayPlaced(edit));
    EXPECT_FALSE(isOverlayPlaced(list));
}

TEST_F(OverlayTest, BackColourFromAPixelOfThePage) {
    auto page = MakePage({"Field,20,10,40,30"});
    ASSERT_TRUE(page);
    page->MakeColourCell("Field", false);
    page->SetControlColour("Field", 0x0000AA, 100);  // fills 20..59 x 10..39
    QWidget field(owner.get());
    ASSERT_TRUE(placeOverlayOnPixel(page.get(), "Field", field, 0, 0, false));
    EXPECT_EQ(field.palette().color(QPalette::Window), QColor(0xAA, 0, 0));
    ASSERT_TRUE(placeOverlayOnPixel(page.get(), "Field", field, -1, -1, false));
    EXPECT_EQ(field.palette().color(QPalette::Window), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(field.geometry(), QRect(20, 10, 40, 30));
}

TEST_F(OverlayTest, AMissingPageOrControlHidesTheOverlayAndLeavesItUnplaced) {
    auto page = MakePage({"Edit,10,20,60,30"});
    ASSERT_TRUE(page);
    CentredEdit edit(owner.get());
    ASSERT_TRUE(placeOverlayControl(page.get(), "Edit", edit, false));
    EXPECT_FALSE(placeOverlayControl(page.get(), "edit", edit, false));  // names are exact
    EXPECT_TRUE(edit.isHidden());
    EXPECT_FALSE(isOverlayPlaced(edit));
    EXPECT_FALSE(placeOverlayOnPixel(nullptr, "Edit", edit, 0, 0, false));
    EXPECT_FALSE(isOverlayPlaced(edit));
}

}  // namespace
}  // namespace varkel::pages
