// The skinned message box: answers by control name, captions from the
// language table, a missing skin, and the window shape from the mask.
#include "skin/mask_region.h"
#include "skin/row_text.h"
#include "skin/skin_message.h"
#include "support/qt_app.h"
#include "support/skin_fixture.h"

#include "i18n/language_tables.h"

#include <QAccessible>
#include <QTimer>

#include <gtest/gtest.h>

namespace varkel {
namespace {

using test::Bmp24;
using test::SkinFolder;
using test::SolidBmp24;

// Drives the message box with simulated clicks and reads back its answer, captions, accessible
// texts and window shape. ShowSkinMessage returns only once the box is answered, so the tests
// connect to pageShown beforehand and do their clicking or reading from there. The fixture writes
// a plain skin with five controls into its own folder and picks English, on which the expected
// captions depend. The last two tests need no box: one checks which control names give an answer,
// the other shapes a window from a mask bitmap.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is made.
        varkel::testing::WidgetApp();
        texts.setting = 0;
        texts.ChooseLanguage(Language::English);
        test::WriteSolidSkin(folder, "skin_message.ini", 200, 100,
                             {"Caption Title,0,0,200,20", "Caption Message,0,20,200,40", "BUTTON_OK,10,70,40,20",
                              "BUTTON_CANCEL,60,70,40,20", "BUTTON_EXIT,110,70,40,20"});
    }

    // Shows the box and clicks the given points in turn once it is up.
    DialogResult ShowAndClick(SkinMessageBox& form, std::vector<QPoint> points, const QString& title = {}) {
        QObject::connect(&form, &SkinMessageBox::pageShown, &form, [points](SkinPage* page) {
            // The zero timer puts the clicks off until the event loop runs again, after pageShown
            // has been handled. With the page as its context, the timer does not fire if the page
            // is gone by then.
            QTimer::singleShot(0, page, [page, points] {
                for (QPoint p : points) {
                    page->MouseEvent(p.x(), p.y(), true, true);
                    page->MouseEvent(p.x(), p.y(), false, true);
                }
            });
        });
        return form.ShowSkinMessage("skin_message.ini", "Sure?", title, "note");
    }

    SkinFolder folder;
    // Members, like the folder, so that both outlive the boxes, which are locals of the test
    // bodies and are handed them.
    Localisation texts;
};

TEST_F(MessageTest, AnswersByTheClickedControl) {
    SkinMessageBox form(folder.path(), texts, nullptr);
    EXPECT_EQ(form.objectName(), "TFormHint");
    // The point (20, 75) lies in BUTTON_OK, which spans x 10 to 50 and y 70 to 90. In the same
    // row, x 120 falls in BUTTON_EXIT, which answers Cancel.
    EXPECT_EQ(ShowAndClick(form, {{20, 75}}), DialogResult::Ok);
    // The page goes with the answer, so nothing may be read from it after the box has closed.
    EXPECT_EQ(form.page(), nullptr);
    EXPECT_EQ(ShowAndClick(form, {{120, 75}}), DialogResult::Cancel);
    // A click on the message does nothing; the box stays up for the next one.
    EXPECT_EQ(ShowAndClick(form, {{50, 30}, {20, 75}}), DialogResult::Ok);
}

TEST_F(MessageTest, EmptyTitleShowsTheWarningRowAndButtonsTheirRows) {
    SkinMessageBox form(folder.path(), texts, nullptr);
    QString title, ok, cancel;
    bool messageEnabled = true;
    // Copies the texts out while the page still exists, for checking after the answer.
    QObject::connect(&form, &SkinMessageBox::pageShown, &form, [&](SkinPage* page) {
        title = page->FindSkinControl("Caption Title")->caption;
        ok = page->FindSkinControl("BUTTON_OK")->caption;
        cancel = page->FindSkinControl("BUTTON_CANCEL")->caption;
        messageEnabled = page->FindSkinControl("Caption Message")->enabled;
    });
    // No title is passed, which brings up the warning text. The click at x 70 is in BUTTON_CANCEL.
    EXPECT_EQ(ShowAndClick(form, {{70, 75}}), DialogResult::Cancel);
    EXPECT_EQ(title, "Warning!");
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(cancel, "CANCEL");
    EXPECT_FALSE(messageEnabled);
}

// What a screen reader reads of the box while it is up: a dialog named by
// its title (row 136 when none is given), its message and note as what it
// says, and OK and CANCEL as buttons, in each language.
TEST_F(MessageTest, AReaderReadsTheTitleAsTheDialogsNameAndTheMessageAsItsDescription) {
    // The cases cover a title given and left out, and a note given and left out, over three
    // languages.
    struct Case {
        Language language;
        QString title;
        QString note;
    } cases[] = {
        {Language::English, {}, "note"},
        {Language::SimplifiedChinese, "Delete?", "note"},
        {Language::TraditionalChinese, {}, {}},
    };
    for (const Case& c : cases) {
        texts.ChooseLanguage(c.language);
        SkinMessageBox form(folder.path(), texts, nullptr);
        QString name, description, ok, cancel;
        QAccessible::Role role = QAccessible::NoRole;
        QObject::connect(&form, &SkinMessageBox::pageShown, &form, [&](SkinPage* page) {
            QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&form);
            ASSERT_NE(dialog, nullptr);
            role = dialog->role();
            name = dialog->text(QAccessible::Name);
            description = dialog->text(QAccessible::Description);
            QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(page->picture());
            ASSERT_NE(picture, nullptr);
            // Looks for the buttons by what a reader would hear, rows 80 and 82 of the current
            // language, and not by control name. A button that is not found leaves its string
            // empty, which fails below.
            for (int i = 0; i < picture->childCount(); ++i) {
                QAccessibleInterface* child = picture->child(i);
                if (!child || child->role() != QAccessible::Button) continue;
                const QString shown = child->text(QAccessible::Name);
                if (shown == RowText(texts, 80)) ok = shown;
                if (shown == RowText(texts, 82)) cancel = shown;
            }
            // This test clicks nothing, so it has to close the box itself or ShowSkinMessage would
            // not return. The timer lets the handler finish first.
            QTimer::singleShot(0, &form, [&form] { form.reject(); });
        });
        form.ShowSkinMessage("skin_message.ini", "Sure?", c.title, c.note);
        const auto language = int(c.language);
        EXPECT_EQ(role, QAccessible::Dialog) << language;
        EXPECT_EQ(name, c.title.isEmpty() ? RowText(texts, 136) : c.title) << language;
        // Message and note are joined by a line break; without a note there is no trailing break.
        EXPECT_EQ(description, c.note.isEmpty() ? QString("Sure?") : QString("Sure?\nnote")) << language;
        EXPECT_FALSE(ok.isEmpty()) << language;
        EXPECT_FALSE(cancel.isEmpty()) << language;
    }
}

TEST_F(MessageTest, MissingSkinAnswersCancelWithoutShowing) {
    SkinMessageBox form(folder.path(), texts, nullptr);
    bool shown = false;
    QObject::connect(&form, &SkinMessageBox::pageShown, &form, [&](SkinPage*) { shown = true; });
    // Both the answer and the flag are needed: a box that was shown and then cancelled would also
    // give Cancel.
    EXPECT_EQ(form.ShowSkinMessage("absent.ini", "m", "t", "n"), DialogResult::Cancel);
    EXPECT_FALSE(shown);
}

TEST(MessageAnswers, HandlerTable) {
    EXPECT_EQ(MessageAnswerOf("BUTTON_OK1"), DialogResult::Ok);
    EXPECT_EQ(MessageAnswerOf("Ok"), DialogResult::Ok);
    // Names are matched with their case and spelling as they stand: Ok answers and ok does not. No
    // value means that a click on that control leaves the box open.
    EXPECT_EQ(MessageAnswerOf("Cancle"), DialogResult::Cancel);
    EXPECT_EQ(MessageAnswerOf("Exit"), DialogResult::Cancel);
    EXPECT_EQ(MessageAnswerOf("Caption Message"), std::nullopt);
    EXPECT_EQ(MessageAnswerOf("ok"), std::nullopt);
}

TEST(WindowShape, OwnerIsShapedByTheMaskAndCentredInTheGivenRectangle) {
    varkel::testing::WidgetApp();
    SkinFolder folder;
    folder.write("n.bmp", SolidBmp24(6, 4, 0x202020));
    // A white corner at the top left; the rest belongs to the window.
    folder.write("m.bmp", Bmp24(6, 4, [](int x, int y) { return x < 2 && y < 2 ? 0xFFFFFFu : 0u; }));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\nMask=m.bmp\n");
    folder.writeText("nomask.ini", "[SCREEN]\nNormal=n.bmp\nMask=absent.bmp\n");
    QWidget owner;
    auto page = SkinPage::CreateSkinPage(folder.path(), "p.ini", &owner, {}, 0, 0);
    ASSERT_NE(page, nullptr);
    // The rectangle is left, top, right, bottom, so 10 by 10. The 6 by 4 skin is centred at 100 +
    // (10 - 6) / 2 = 102 and 200 + (10 - 4) / 2 = 203. White is the mask colour that is cut out.
    page->FitOwnerToSkin({100, 200, 110, 210}, 0xFFFFFF);
    EXPECT_EQ(owner.size(), QSize(6, 4));
    EXPECT_EQ(owner.pos(), QPoint(102, 203));
    QRegion expected = QRegion(0, 0, 6, 4).subtracted(QRegion(0, 0, 2, 2));
    // An empty exclusive-or means the two regions are the same: the full 24 pixels less the 4 of
    // the corner.
    EXPECT_TRUE(owner.mask().xored(expected).isEmpty());
    EXPECT_FALSE(owner.mask().isEmpty());

    QWidget plain;
    // A mask file that is absent does not stop the page from loading; the window takes the skin's
    // size and stays a full rectangle.
    auto second = SkinPage::CreateSkinPage(folder.path(), "nomask.ini", &plain, {}, 0, 0);
    second->FitOwnerToSkin({}, 0xFFFFFF);
    EXPECT_TRUE(plain.mask().isEmpty());
    EXPECT_EQ(plain.size(), QSize(6, 4));
}

}  // namespace
}  // namespace varkel
