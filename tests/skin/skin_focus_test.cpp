// How the keyboard and screen readers work a page: which controls, in what
// order, and presses and steps that do what clicks do.
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "skin/skin_kinds.h"

namespace varkel::test {
namespace {

// Checks how a skin page is worked without a mouse: reading order, accessible names, Tab order,
// presses and steps. The pages are built from rows of name, left, top, width and height, so the
// expected order can be worked out from the numbers. A press or step only queues the click
// handler, so the test looks at the recorded clicks both before and after it runs the event queue.
// Lists of controls are compared by their names.
std::vector<std::string> Names(const std::vector<SkinControl*>& controls) {
    std::vector<std::string> names;
    for (const SkinControl* c : controls) names.push_back(c->name);
    return names;
}

class SkinFocusTest : public PageTest {
protected:
    // The click handlers a press or step queued.
    void runQueued() { QCoreApplication::processEvents(); }
};

TEST_F(SkinFocusTest, WorkedControlsAreReadRowByRowAndPlainPicturesAndTextsAreLeftOut) {
    // Two rows, the second control of the first row a little lower than
    // the first; a picture nothing names; a label; a caption control.
    auto page = MakePage({"Right,60,2,20,20", "Left,0,0,20,20", "Below,30,30,20,20", "Picture,90,30,20,20",
                          "Title,0,50,40,8", "Left Caption,30,50,40,8"});
    ASSERT_TRUE(page);
    // The next calls give three controls a reason to be worked: a caption for Right, a tooltip for
    // Left, a check kind for Below. Picture gets nothing and so appears in neither list.
    page->SetControlCaption("Right", QStringLiteral("Go"));
    page->SetControlToolTip("Left", QStringLiteral("New profile"));
    page->MakeCheckControl("Below", -1);
    page->SetControlText("Title", QStringLiteral("Heading"), {8, 0, 0xFFFFFF}, {.label = true});
    page->SetControlCaption("Left Caption", QStringLiteral("Left's label"));

    // Right comes first in the page and starts at y 2, Left at y 0; they overlap in height and
    // form one row, read from x 0 to x 60. Below, at y 30, is a row of its own. Sorting by x alone
    // would put it before Right.
    EXPECT_EQ(Names(page->WorkedControls()), (std::vector<std::string>{"Left", "Right", "Below"}));
    EXPECT_EQ(Names(page->PageTexts()), (std::vector<std::string>{"Title", "Left Caption"}));
    EXPECT_EQ(page->AccessibleName(*page->FindSkinControl("Left")), QStringLiteral("Left's label"))
        << "a label named after the control names it before its tooltip";
    EXPECT_EQ(page->AccessibleName(*page->FindSkinControl("Below")), QString());
    // A check control is worked though nothing names it: the test of names
    // finds it that way.
    page->SetControlAccessibleName("Below", QStringLiteral("Loop"));
    EXPECT_EQ(page->AccessibleName(*page->FindSkinControl("Below")), QStringLiteral("Loop"));

    // Tab order: from none to the first, on to the last, then out.
    EXPECT_TRUE(page->MoveFocus(true));
    EXPECT_EQ(page->focusedControl()->name, "Left");
    EXPECT_TRUE(page->MoveFocus(true));
    EXPECT_TRUE(page->MoveFocus(true));
    EXPECT_EQ(page->focusedControl()->name, "Below");
    // False tells the caller that the focus may leave the page. The refused move keeps Below as
    // the place to go on from: the step back lands on Right, the control before it.
    EXPECT_FALSE(page->MoveFocus(true));
    EXPECT_TRUE(page->MoveFocus(false));
    EXPECT_EQ(page->focusedControl()->name, "Right");
}

TEST_F(SkinFocusTest, PressesAndStepsDoWhatClicksDo) {
    auto page = MakePage({"A,0,0,20,20", "B,30,0,20,20", "C,60,0,20,20", "Solo,90,0,20,20", "Number,0,30,40,20",
                          "Slider,50,30,60,10", "Off,90,50,20,8"});
    ASSERT_TRUE(page);
    const std::string_view group[] = {"A", "B", "C"};
    // A starts checked, so the first case has a member to uncheck.
    page->MakeCheckControls(group, 0);
    page->MakeCheckControl("Solo", -1);
    // Number starts at 2, the top of its range 0 to 2, and Slider at 1 in 0 to 3; the cases below
    // count on these values.
    page->MakeSpinControl("Number", 0, 2, 2, true);
    page->MakeSlider("Slider", "", 0, 3, 1, false, false);
    page->SetControlCaption("Off", QStringLiteral("Off"));
    page->SetControlEnabled("Off", false);

    struct Case {
        const char* what;
        std::function<bool()> act;
        // What the call must return: true when it was carried out, false when it was refused.
        bool done;
        std::vector<std::string> handled;
        std::function<bool()> holds;
    } cases[] = {
        {"a radio member is checked", [&] { return page->PressControl(*page->FindSkinControl("B")); }, true, {"B"},
         [&] { return page->IsControlChecked("B") && !page->IsControlChecked("A"); }},
        {"the checked member again: refused", [&] { return page->PressControl(*page->FindSkinControl("B")); }, false,
         {}, [&] { return page->IsControlChecked("B"); }},
        {"an arrow goes round the group", [&] { return page->StepControl(*page->FindSkinControl("C"), 1); }, true,
         {"A"}, [&] { return page->IsControlChecked("A") && page->focusedControl()->name == "A"; }},
        {"a check control toggles", [&] { return page->PressControl(*page->FindSkinControl("Solo")); }, true,
         {"Solo"}, [&] { return page->IsControlChecked("Solo"); }},
        {"a number at its maximum does not step up",
         [&] { return page->StepControl(*page->FindSkinControl("Number"), 1); }, false, {},
         [&] { return page->FindSkinControl("Number")->currentValue() == 2; }},
        {"a number steps down", [&] { return page->StepControl(*page->FindSkinControl("Number"), -1); }, true,
         {"Number"}, [&] { return page->FindSkinControl("Number")->currentValue() == 1; }},
        {"a slider steps", [&] { return page->StepControl(*page->FindSkinControl("Slider"), 1); }, true, {"Slider"},
         [&] { return page->FindSkinControl("Slider")->currentValue() == 2; }},
        {"a slider's value is held within its range",
         [&] { return page->SetControlValue(*page->FindSkinControl("Slider"), 9); }, true, {"Slider"},
         [&] { return page->FindSkinControl("Slider")->currentValue() == 3; }},
        {"a disabled control takes no press", [&] { return page->PressControl(*page->FindSkinControl("Off")); },
         false, {}, [] { return true; }},
    };
    // The cases share one page and run in order, each starting from what the last one left. B
    // takes the check from A, then a step from C wraps round to A, counted from the control given
    // and not from the checked one. Number stays at 2, then goes to 1. Slider goes from 1 to 2,
    // and the 9 is held to 3.
    for (const Case& c : cases) {
        clicks.clear();
        EXPECT_EQ(c.act(), c.done) << c.what;
        EXPECT_TRUE(clicks.empty()) << c.what << ": the handler runs from the event queue";
        // Comes after the check that clicks is still empty; the other way round, a handler called
        // directly from the press would go unnoticed.
        runQueued();
        EXPECT_EQ(clicks, c.handled) << c.what;
        EXPECT_TRUE(c.holds()) << c.what;
    }
}

}  // namespace
}  // namespace varkel::test
