// The performance and assignment pages, the assignment menu, the text
// dialogs and the launch and text keys, on the main window built from the
// default skin with the in-process simulated keyboard.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <map>
#include <fstream>
#include <iterator>

#include "i18n/language_rows.h"
#include "keys/assignment_menu.h"
#include "keys/key_actions.h"
#include "keys/slot_caption.h"
#include "keys/text_dialog.h"
#include "pages/assignment_page.h"
#include "pages/performance_page.h"
#include "skin/caption_colours.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

// The program as start-up wires it, with a trace that the tests read.
class KeyRig : public testing::ProgramRig {
public:
    // The window is built before the start, and the trace is set last, so `traceLines` begins
    // without the lines of start-up. An ASSERT cannot be used in a constructor, so the result is
    // kept in `built` for each test to check first.
    KeyRig() : trace([this](const QString& line) { traceLines << line; }) {
        built = window->buildMainWindow();
        start();
        core.link.setTrace(&trace);
    }
    // The link belongs to the base class and outlives this class's members, so it must let go of
    // `trace` before that is destroyed.
    ~KeyRig() { core.link.setTrace(nullptr); }

    SkinPage& page(int index) { return *window->pages().contentPage(index); }
    // The name must exist on that page, since the result is dereferenced without a check.
    SkinControl& control(int pageIndex, const char* name) { return *page(pageIndex).FindSkinControl(name); }
    // A click as the mouse makes it, at (x, y) of the page or the control's centre.
    void clickAt(int pageIndex, int x, int y) {
        SkinPage& p = page(pageIndex);
        // First a move without the button, so the control is under the pointer, then the press and
        // the release on the same spot.
        p.MouseEvent(x, y, false, true);
        p.MouseEvent(x, y, true, true);
        p.MouseEvent(x, y, false, true);
    }
    void click(int pageIndex, const char* name) {
        // The centre in page coordinates: a rectangle from 10 to 30 across is clicked at 20.
        const SkinRect& r = control(pageIndex, name).main.rect;
        clickAt(pageIndex, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Clicks along a slider's track until it holds `value`.
    bool slideTo(int pageIndex, const char* name, int value) {
        // Held by reference so that the loop sees the value change after each click. It goes from
        // left to right pixel by pixel, stops at the first position that gives `value`, and makes
        // no click when the slider already holds it.
        const SliderControl& slider = *page(pageIndex).FindControl<SliderControl>(name);
        const SkinRect r = slider.trackArea.rect;
        for (int x = r.left; x < r.right && slider.value != value; ++x)
            clickAt(pageIndex, x, (r.top + r.bottom) / 2);
        // False when no position on the track gave the value, so the caller's ASSERT names the
        // slider that could not be set.
        return slider.value == value;
    }
    // Calls the window's handler for the main page directly, without going through the mouse.
    void clickMain(const char* name) { window->onMainPageClick(window->pages().mainPage()->FindSkinControl(name)); }
    QString caption(int pageIndex, const char* name) { return control(pageIndex, name).caption; }
    AssignmentMenu& menu() { return *window->assignmentMenu(); }
    // Answers the next text dialog: fills the boxes, then OK or Cancel (OK
    // twice when the first warns about the path).
    void answerTextDialog(std::optional<QString> name, std::optional<QString> path, bool ok) {
        // Captures by value, because the script runs after this function has returned. An absent
        // text leaves the box as the dialog filled it, while an empty one clears it.
        whileTextDialogShown([=](TextDialog& dialog, SkinPage& page) {
            if (name) dialog.nameBox().setText(*name);
            if (path) dialog.pathBox().setText(*path);
            page.FireControlClick(ok ? "OK" : "Cancel");
            // The second OK is pressed only when the dialog stayed open with a warning, so a
            // dialog that accepted the first one is not clicked again.
            if (ok && dialog.isVisible() && dialog.hintWarns()) page.FireControlClick("OK");
        });
    }
    // Runs `script` in the next text dialog's modal loop.
    void whileTextDialogShown(std::function<void(TextDialog&, SkinPage&)> script) {
        // Must be called before whatever opens the dialog, since that call returns only after the
        // dialog has closed.
        TextDialog* dialog = window->textDialog();
        // The handler has to disconnect itself, but the connection exists only after connect()
        // returns, so both share it through a pointer. Being cut after the first use, a script
        // never answers a later dialog.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(dialog, &TextDialog::pageShown, dialog, [=](SkinPage* page) {
            QObject::disconnect(*connection);
            // Put off to the next turn of the event loop, so the script finds the dialog already
            // running and can close it.
            QTimer::singleShot(0, dialog, [=] { script(*dialog, *page); });
        });
    }
    QString row(int r) const {
        const std::string_view t = core.texts.LanguageText(r);
        // The length is passed along because a string view need not end in a zero byte.
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }

    // Declared before `trace`, whose callback appends to it, so it is made first and destroyed
    // last.
    QStringList traceLines;
    device::ReportTrace trace;
    bool built = false;
};

TEST(PerformancePage, ModeAndRepeatSlidersGoIntoTheProfileWithTheirValueCaptions) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    // A reference to the edited record, so each check below reads the state after the click before
    // it.
    const ProfileRecord& edited = rig.core.profiles.edited();

    // The two modes exclude each other: choosing one stores its value and must take the mark off
    // the other.
    rig.click(kPerformancePage, "Key Game Mode");
    EXPECT_EQ(edited.settings.block.rolloverMode, 1);
    EXPECT_FALSE(rig.page(kPerformancePage).IsControlChecked("Key Std Mode"));
    rig.click(kPerformancePage, "Key Std Mode");
    EXPECT_EQ(edited.settings.block.rolloverMode, 0);

    for (const char* slider : {"Repeat Delay", "Repeat Speed"})
        EXPECT_FALSE(rig.page(kPerformancePage).FindControl<SliderControl>(slider)->thumbArea.rect.isEmpty()) << slider;
    // Step 2 stands for 0.75 seconds, as the delay grows by 0.25 from 0.25 at step 0: 0.25 + 2 *
    // 0.25.
    ASSERT_TRUE(rig.slideTo(kPerformancePage, "Repeat Delay", 2));
    EXPECT_EQ(edited.repeatDelay.get(), 2);
    EXPECT_EQ(rig.caption(kPerformancePage, "Repeat Delay Caption"), QStringLiteral("Repeat Delay...0.75 Sec."));
    // The latest call has to be a preview, so the new delay can be felt before the profile is
    // applied.
    EXPECT_NE(rig.keyRepeat->calls.back().find("preview"), std::string::npos);
    EXPECT_EQ(rig.keyRepeat->delayValue, 2);
    ASSERT_TRUE(rig.slideTo(kPerformancePage, "Repeat Speed", 0));
    EXPECT_EQ(edited.repeatSpeed.get(), 0);
    EXPECT_EQ(rig.caption(kPerformancePage, "Repeat Speed Caption"), QStringLiteral("Repeat Speed...2.50 T/S."));
    EXPECT_EQ(rig.keyRepeat->speedValue, 0);

    // Another profile shows its own values.
    rig.core.profiles.ChangeAsLoaded(1, [&](ProfileRecord& r) { r.repeatDelay.set(0); });
    rig.core.profiles.ChangeAsLoaded(1, [&](ProfileRecord& r) { r.repeatSpeed.set(31); });
    // The button "Profile2" selects index 1, the profile that was just given delay 0 and speed 31,
    // the two ends of the range.
    rig.clickMain("Profile2");
    EXPECT_EQ(rig.page(kPerformancePage).FindControl<SliderControl>("Repeat Delay")->value, 0);
    EXPECT_EQ(rig.caption(kPerformancePage, "Repeat Speed Caption"), QStringLiteral("Repeat Speed...30.00 T/S."));

    // In Chinese the units are Chinese too.
    rig.window->SwitchLanguage(1);
    // Only the end is compared, since the label in front of the value is translated too.
    EXPECT_TRUE(rig.caption(kPerformancePage, "Repeat Delay Caption").endsWith(QString::fromUtf8("0.25 秒")));
    EXPECT_TRUE(rig.caption(kPerformancePage, "Repeat Speed Caption").endsWith(QString::fromUtf8("30.00 次/秒")));
}

TEST(PerformancePage, ValueCaptionsCoverTheWholeRange) {
    // The delay is 0.25 * (value + 1), so 31 gives 8.00. The speeds lie on a straight line from
    // 2.50 at 0 to 30.00 at 31: value 3 gives 2.5 + 3 * 27.5 / 31, which is 5.16 after rounding.
    const struct {
        int value;
        const char* delay;
        const char* speed;
    } cases[] = {{0, "D...0.25 Sec.", "S...2.50 T/S."}, {1, "D...0.50 Sec.", "S...3.39 T/S."},
                 {3, "D...1.00 Sec.", "S...5.16 T/S."}, {31, "D...8.00 Sec.", "S...30.00 T/S."}};
    for (const auto& c : cases) {
        EXPECT_EQ(pages::repeatDelayCaption(QStringLiteral("D"), c.value, QStringLiteral("Sec.")),
                  QString::fromLatin1(c.delay));
        EXPECT_EQ(pages::repeatSpeedCaption(QStringLiteral("S"), c.value, QStringLiteral("T/S.")),
                  QString::fromLatin1(c.speed));
    }
}

TEST(PerformancePage, TheRepeatTestBoxLiesOverItsPlaceAndTakesTyping) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    // The box comes with the page, which is built when first shown.
    rig.window->show();
    rig.clickMain("Performance Page");
    QLineEdit* box = rig.window->performancePage()->repeatTestBox();
    // Stops here when the page has no box yet, before the pointer is used.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("EditKeyboardRepeatTest"));
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, QStringLiteral("aaa"));
    EXPECT_EQ(box->text(), QStringLiteral("aaa"));
    // The box is a real widget laid over the drawn page, so it has to be hidden with the page or
    // it would cover the next one.
    rig.clickMain("Backlight Page");
    EXPECT_FALSE(box->isVisible());
    rig.clickMain("Performance Page");
    EXPECT_TRUE(box->isVisible());
    // What was typed is gone when the page comes back: each visit starts with an empty box.
    EXPECT_TRUE(box->text().isEmpty());
}

TEST(DefaultSkin, ModeAndStateNamesShowOnceOnTheirButtons) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    const struct {
        int page;
        const char* button;
        const char* name;
    } cases[] = {{kPerformancePage, "Key Std Mode", "6 key"},
                 {kPerformancePage, "Key Game Mode", "30 key"},
                 {kAssignmentPage, "G Mode On", "ON"},
                 {kAssignmentPage, "G Mode Off", "OFF"}};
    for (const auto& c : cases) {
        EXPECT_EQ(rig.caption(c.page, c.button), QString::fromLatin1(c.name));
        // Goes through every control of the page, so a separate label that repeats the button's
        // name would make the count 2.
        int shown = 0;
        for (const auto& control : rig.page(c.page).controls())
            if (control->caption == QLatin1String(c.name)) ++shown;
        EXPECT_EQ(shown, 1) << c.name;
    }
}

TEST(Unplug, AnUnappliedEditAndItsPageComeBackWithTheKeyboardAndApplyWritesIt) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    ASSERT_TRUE(rig.plug());
    ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible() && rig.core.link.idle(); }));
    rig.window->pages().showPage(kAssignmentPage);
    rig.click(kAssignmentPage, "G Mode On");
    // The edit is in the window's record only; without this check the later ones could pass with
    // nothing to preserve.
    ASSERT_EQ(rig.core.profiles.edited().settings.block.gameMode, 1);

    rig.model.unplug();
    // Lets the program take in the unplugging before the wait for the connection to report it.
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return !rig.core.connection->present(); }));
    EXPECT_FALSE(rig.window->isVisible());
    ASSERT_TRUE(rig.plug());
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle(); }));
    EXPECT_FALSE(rig.window->isVisible());  // back, but not opened by itself
    // The reconnection must not write the edit: the keyboard still has the old mode until "Apply"
    // is pressed.
    EXPECT_EQ(rig.model.image().settings.block.gameMode, 0);

    rig.window->ShowMainWindow(true, false);  // the tray's "Configuration"
    ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible() && rig.core.link.idle(); }));
    // The page that was open before the unplugging is shown again, not the first one.
    EXPECT_EQ(rig.window->pages().lastPage(), kAssignmentPage);
    EXPECT_TRUE(rig.page(kAssignmentPage).IsControlChecked("G Mode On"));
    EXPECT_EQ(rig.core.profiles.edited().settings.block.gameMode, 1);
    rig.clickMain("Apply");
    // The write goes on after the click, so the test waits for the keyboard's own memory to
    // change.
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle() && rig.model.image().settings.block.gameMode == 1; }));

    // Closed by the user, the window drops what was not applied, as before.
    rig.click(kAssignmentPage, "G Mode Off");
    // "Exit" is the user's own closing, unlike the hiding caused by the unplugging, so here the
    // edit is meant to be lost.
    rig.clickMain("Exit");
    rig.window->ShowMainWindow(true, false);
    ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible() && rig.core.link.idle(); }));
    // Back at the applied value 1, not the 0 that was clicked just before closing.
    EXPECT_EQ(rig.core.profiles.edited().settings.block.gameMode, 1);
}

TEST(AssignmentPage, GameModeIsARadioPairAndTheOptionsSetTheirBits) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    // Refers into the edited record, so the checks follow each click without fetching it again.
    const SettingsBlock& settings = rig.core.profiles.edited().settings.block;
    SkinPage& page = rig.page(kAssignmentPage);

    rig.click(kAssignmentPage, "G Mode On");
    EXPECT_EQ(settings.gameMode, 1);
    EXPECT_FALSE(page.IsControlChecked("G Mode Off"));
    rig.click(kAssignmentPage, "G Mode Off");
    EXPECT_EQ(settings.gameMode, 0);
    EXPECT_FALSE(page.IsControlChecked("G Mode On"));

    // Two options are on at the start. The page is refreshed afterwards so that its buttons show
    // the bits set behind its back.
    rig.core.profiles.EditEdited([](ProfileRecord& r) { r.settings.block.gameModeOptions = 0x03; });
    rig.window->refreshAllPages();
    EXPECT_TRUE(page.IsControlChecked("G Mode Option Dis Alt_Tab"));
    EXPECT_FALSE(page.IsControlChecked("G Mode Option Swap Macro"));
    rig.click(kAssignmentPage, "G Mode Option Swap Macro");
    // Only the clicked option's bit is added: 0x03 and 0x80 make 0x83. The next click takes 0x02
    // away and leaves 0x81.
    EXPECT_EQ(settings.gameModeOptions, 0x83);
    rig.click(kAssignmentPage, "G Mode Option Dis Alt_Tab");
    EXPECT_EQ(settings.gameModeOptions, 0x81);
    rig.click(kAssignmentPage, "G Mode Option Dis win");
    // This option is disabled, so the click changes neither the bits nor its mark.
    EXPECT_EQ(settings.gameModeOptions, 0x81);
    EXPECT_TRUE(page.IsControlChecked("G Mode Option Dis win"));
    EXPECT_FALSE(rig.control(kAssignmentPage, "G Mode Option Dis win").enabled);
}

TEST(AssignmentPage, SlotButtonsShowTheFunctionsAndFollowTheLanguage) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    // The captions a new profile shows in English, in the order of the slot buttons.
    const char* english[] = {"www Home", "Email", "Open player", "Calculator"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rig.caption(kAssignmentPage, pages::kSlotButtons[k].data()), QString::fromUtf8(english[k])) << k;
    EXPECT_EQ(rig.menu().entryAction("Calculator")->text(), QStringLiteral("Calculator"));

    // The language menu: choose Simplified Chinese.
    rig.window->show();
    // Set up before the click, because the menu runs a loop of its own and the click returns only
    // when it closes. The timer then picks the second entry from the keyboard.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    rig.clickMain("Language");
    ASSERT_EQ(rig.core.texts.setting, 1);
    const QString chinese = QString::fromUtf8(TableText(Language::SimplifiedChinese, text::kCalculator));
    // If the two languages had the same word, the checks below would pass without any change of
    // language.
    EXPECT_NE(chinese, QStringLiteral("Calculator"));
    EXPECT_EQ(rig.caption(kAssignmentPage, "Macro Button4"), chinese);
    // The menu was made before the language changed, so its entries have to be renamed along with
    // the page.
    EXPECT_EQ(rig.menu().entryAction("Calculator")->text(), chinese);
    EXPECT_EQ(rig.menu().entryAction("MultiMedia")->text(),
              QString::fromUtf8(TableText(Language::SimplifiedChinese, text::kMultimedia)));
}

TEST(AssignmentMenu, OpensUnderTheSlotButtonAndStoresTheChosenTemplate) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    rig.window->show();
    AssignmentMenu& menu = rig.menu();
    EXPECT_EQ(menu.objectName(), QStringLiteral("TntPopupMenuButtonConfig"));
    const SkinControl& button = rig.control(kAssignmentPage, "Macro Button3");
    // The menu's corner belongs one pixel in from the button's left edge and right at its lower
    // edge, converted from the picture to the screen.
    const QPoint expectedAt =
        rig.page(kAssignmentPage).picture()->mapToGlobal(QPoint(button.main.rect.left + 1, button.main.rect.bottom));
    QPoint openedAt;
    int itemHeight = 0;
    int menuWidth = 0;
    // Position and sizes can only be read while the menu is open, so they are copied out here and
    // checked after the click has returned.
    QTimer::singleShot(0, [&] {
        openedAt = menu.pos();
        itemHeight = menu.actionGeometry(menu.entryAction("MacroManagement")).height();
        menuWidth = menu.width();
        menu.entryAction("Mute")->trigger();
        // Triggering an entry from code does not close a menu, so it is closed by hand to let the
        // click return.
        menu.close();
    });
    rig.click(kAssignmentPage, "Macro Button3");
    // Slots count from 0 and buttons from 1, so "Macro Button3" is slot 2.
    EXPECT_EQ(menu.rememberedSlot(), 2);
    EXPECT_EQ(openedAt, expectedAt);
    EXPECT_EQ(itemHeight, 19);
    EXPECT_EQ(menuWidth, button.main.rect.width() - 19);
    EXPECT_EQ(rig.caption(kAssignmentPage, "Macro Button3"), QStringLiteral("Mute"));

    // Shown entries show; hidden ones exist but never show.
    for (const char* shown : {"MacroManagement", "AssignString", "MultiMedia", "Window", "Editor", "AssignLaunch"})
        EXPECT_TRUE(menu.entryAction(shown)->isVisible()) << shown;
    // These entries must still be found by name; only their visibility is off.
    for (const char* hidden : {"MacroSelect", "Macro", "Profile", "ProfileCycle", "Max", "OpenDriver"})
        EXPECT_FALSE(menu.entryAction(hidden)->isVisible()) << hidden;

    // Every entry that needs no dialog stores its template; the caption follows.
    const ProfileRecord& edited = rig.core.profiles.edited();
    // The menu is closed by now, but it keeps the slot it was opened for, so each triggered entry
    // goes into slot 2.
    for (const FunctionEntry& entry : functionEntries()) {
        // Left out are the entries that open a dialog: triggered here, they would wait for an
        // answer nobody gives.
        if (needsRecordDialog(entry) || entry.name == "AssignLaunch" || entry.name == "AssignString") continue;
        menu.entryAction(entry.name)->trigger();
        // The whole block is compared byte by byte, so leftovers of the entry before it would
        // show.
        EXPECT_EQ(std::memcmp(&edited.slots[2].block, entry.functionTemplate, sizeof(FunctionBlock)), 0) << entry.name;
        EXPECT_EQ(rig.caption(kAssignmentPage, "Macro Button3"),
                  QString::fromStdString(slotCaption(edited, 2, rig.core.texts)))
            << entry.name;
    }
}

TEST(AssignmentPage, TheChevronBesideAKeyButtonActsAsTheButton) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    rig.window->show();
    rig.window->pages().showPage(kAssignmentPage);
    SkinPage& page = rig.page(kAssignmentPage);
    const SkinRect button = rig.control(kAssignmentPage, "Macro Button2").main.rect;
    const SkinRect chevron = rig.control(kAssignmentPage, "MacroExtRect2").main.rect;
    // The smallest area that holds the button and its chevron. A skin rectangle's right and bottom
    // lie just outside it, while QRect's corners lie inside, hence the 1 taken off.
    const QRect both(QPoint(button.left, std::min(button.top, chevron.top)),
                     QPoint(chevron.right - 1, std::max(button.bottom, chevron.bottom) - 1));
    const QPoint away(2, 2);
    // Moves the pointer without pressing and returns what the page then draws there, as a copy
    // that later drawing does not change.
    const auto hover = [&](QPoint at) {
        page.MouseEvent(at.x(), at.y(), false, true);
        return page.backBuffer().copy(both);
    };
    const QImage resting = hover(away);
    const QImage overButton = hover(QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    // The button has to look different under the pointer, or the comparisons below would show
    // nothing.
    ASSERT_NE(overButton, resting);
    // Back to rest first, so that the highlight seen next comes from the chevron and is not left
    // over from the button.
    hover(away);
    EXPECT_EQ(hover(QPoint((chevron.left + chevron.right) / 2, (chevron.top + chevron.bottom) / 2)), overButton);
    // The highlight must also go away when the pointer leaves from the chevron's side.
    EXPECT_EQ(hover(away), resting);

    // A click on the chevron opens the key's menu under its button.
    AssignmentMenu& menu = rig.menu();
    QPoint openedAt;
    QTimer::singleShot(0, [&] {
        openedAt = menu.pos();
        menu.close();
    });
    rig.click(kAssignmentPage, "MacroExtRect2");
    EXPECT_EQ(menu.rememberedSlot(), 1);
    // Measured from the button and not the chevron, so both ways open the menu in the same place.
    EXPECT_EQ(openedAt, page.picture()->mapToGlobal(QPoint(button.left + 1, button.bottom)));
}

TEST(AssignmentMenu, LaunchAndStringEntriesAskForTheirTextAndCancelKeepsTheSlot) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    const ProfileRecord& edited = rig.core.profiles.edited();
    // Opening the menu and closing it without a choice is enough to set its slot. The entries
    // triggered below then go into slot 3.
    QTimer::singleShot(0, [&] { rig.menu().close(); });
    rig.click(kAssignmentPage, "Macro Button4");
    ASSERT_EQ(rig.menu().rememberedSlot(), 3);

    rig.answerTextDialog(std::nullopt, QStringLiteral("/opt/games/run game.sh"), true);
    rig.menu().entryAction("AssignLaunch")->trigger();
    EXPECT_EQ(edited.slots[3].block.functionCode, kCodeLaunchProgram);
    // The event names the slot as well as the kind: launch events begin at 0x3080, so slot 3 gives
    // 0x3083. The text events further down do the same from 0x30C0.
    EXPECT_EQ(edited.slots[3].block.events[0].get(), 0x3083);
    EXPECT_EQ(edited.launchPaths[3].text(), u"/opt/games/run game.sh");
    // The caption is the last part of the path, with its space kept.
    EXPECT_EQ(rig.caption(kAssignmentPage, "Macro Button4"), QStringLiteral("run game.sh"));

    // Cancelled: the slot keeps its function and path, cut at 520 units.
    const FunctionBlock block = edited.slots[3].block;
    // Fills every unit, the last one included, so no zero is left to end the text. Reading it back
    // must still stop at 520 units.
    rig.core.profiles.EditEdited([](ProfileRecord& r) {
        for (auto& unit : r.launchPaths[3].units) unit.set(u'x');
    });
    // A different path is typed and then cancelled, so anything stored in spite of the cancelling
    // would show.
    rig.answerTextDialog(std::nullopt, QStringLiteral("/bin/other"), false);
    rig.menu().entryAction("AssignLaunch")->trigger();
    EXPECT_EQ(std::memcmp(&edited.slots[3].block, &block, sizeof block), 0);
    EXPECT_EQ(edited.launchPaths[3].text(), std::u16string(520, u'x'));

    rig.answerTextDialog(std::nullopt, QStringLiteral("gg wp"), true);
    rig.menu().entryAction("AssignString")->trigger();
    EXPECT_EQ(edited.slots[3].block.events[0].get(), 0x30C3);
    EXPECT_EQ(rig.caption(kAssignmentPage, "Macro Button4"), QStringLiteral("gg wp"));
}

// A profile name or a key's text too wide for its place is drawn cut off;
// resting the pointer on it shows it whole. A caption that fits needs no
// tooltip.
TEST(LongCaptions, ShowWholeWhereThePointerRestsOnThem) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    // A profile name holds 20 units, and W is among the widest letters, so this is a valid name
    // that does not fit its place.
    const QString name(20, QLatin1Char('W'));
    rig.answerTextDialog(name, QString(), true);
    rig.clickMain("Create");
    // Chooses slot 0 for the text that follows; the same is done below for slot 1.
    QTimer::singleShot(0, [&] { rig.menu().close(); });
    rig.click(kAssignmentPage, "Macro Button1");
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog, twice over");
    rig.answerTextDialog(std::nullopt, text, true);
    rig.menu().entryAction("AssignString")->trigger();
    QTimer::singleShot(0, [&] { rig.menu().close(); });
    rig.click(kAssignmentPage, "Macro Button2");
    rig.answerTextDialog(std::nullopt, QStringLiteral("gg"), true);
    rig.menu().entryAction("AssignString")->trigger();

    // Asks for the tooltip at the centre of the caption's own text area, where the pointer would
    // rest.
    const auto tipOver = [](const SkinPage& page, const char* control) {
        const SkinRect& r = page.FindSkinControl(control)->textRect;
        return page.ToolTipAt(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    SkinPage& main = *rig.window->pages().mainPage();
    SkinPage& keys = rig.page(kAssignmentPage);
    const struct {
        SkinPage& page;
        const char* control;
        QString whole;
        bool cut;
    } cases[] = {
        {main, "Profile 1 name", name, true},
        {keys, "Macro Button1", text, true},
        {keys, "Macro Button2", QStringLiteral("gg"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const SkinControl& control = *c.page.FindSkinControl(c.control);
        // The caption itself must be whole, since only the drawing cuts it; otherwise the tooltip
        // could not show the full text either.
        ASSERT_EQ(control.caption, c.whole);
        EXPECT_EQ(c.page.CaptionCutOff(control), c.cut);
        // A caption that fits has to give an empty tooltip, not a repetition of itself.
        EXPECT_EQ(tipOver(c.page, c.control), c.cut ? c.whole : QString());
    }
}

TEST(ProfileDialog, CreateAndEditStoreNameAndProgramWithinTheirLimits) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    const ProfileRecord& edited = rig.core.profiles.edited();
    TextDialog& dialog = *rig.window->textDialog();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TFormEdit"));
    EXPECT_EQ(dialog.nameBox().contextMenuPolicy(), Qt::NoContextMenu);

    // Both texts are longer than their fields: of 25 letters 20 are kept, and of 600 units 520.
    rig.answerTextDialog(QString(25, QLatin1Char('n')), QString(600, QLatin1Char('p')), true);
    rig.clickMain("Create");
    EXPECT_EQ(edited.name.text(), std::u16string(20, u'n'));
    EXPECT_EQ(edited.programPath.text(), std::u16string(520, u'p'));
    // The unit after the longest path has to stay zero, as it ends the text.
    EXPECT_EQ(edited.programPath.units[520].get(), 0);
    EXPECT_EQ(rig.window->pages().mainPage()->FindSkinControl("Profile 1 name")->caption, QString(20, QLatin1Char('n')));

    // "Edit" starts from the stored texts, the name selected; Cancel keeps them.
    QString shownName;
    QString selected;
    // Reads the boxes as the dialog is shown. The answer set up below runs one turn of the event
    // loop later, so it cannot have changed them yet.
    auto connection = QObject::connect(&dialog, &TextDialog::pageShown, [&] {
        shownName = dialog.nameBox().text();
        selected = dialog.nameBox().selectedText();
    });
    rig.answerTextDialog(QStringLiteral("other"), QString(), false);
    rig.clickMain("Edit");
    // The handler writes into locals of this test and would overwrite them with each dialog that
    // follows.
    QObject::disconnect(connection);
    EXPECT_EQ(shownName, QString(20, QLatin1Char('n')));
    // The name is selected as a whole, so typing replaces it at once.
    EXPECT_EQ(selected, shownName);
    EXPECT_EQ(edited.name.text(), std::u16string(20, u'n'));
    EXPECT_EQ(edited.programPath.text(), std::u16string(520, u'p'));

    // "Create" starts empty.
    rig.answerTextDialog(std::nullopt, std::nullopt, true);
    rig.clickMain("Create");
    // The answer left both boxes alone, so the empty texts come from the dialog itself and not
    // from the test.
    EXPECT_EQ(edited.name.text(), u"");
    EXPECT_EQ(edited.programPath.text(), u"");

    // A character of two units that would end past the field stays out of
    // the box whole: the field never holds half of it.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The face takes two units: 19 + 2 is 21, over the 20 of the name, and 519 + 2 is 521, over
    // the 520 of the path. Either field has room for just one of the two units.
    rig.answerTextDialog(QString(19, QLatin1Char('n')) + face, QString(519, QLatin1Char('p')) + face, true);
    rig.clickMain("Create");
    EXPECT_EQ(edited.name.text(), std::u16string(19, u'n'));
    EXPECT_EQ(edited.programPath.text(), std::u16string(519, u'p'));
}

TEST(ProfileDialog, CreateAndEditSayWhatTheyAskFor) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    for (const auto& [command, title] : {std::pair{"Create", text::kCreateProfileTitle}, {"Edit", text::kEditProfileTitle}}) {
        SCOPED_TRACE(command);
        // Filled while the dialog is open and compared after it has closed, so a wrong caption
        // cannot leave the dialog waiting.
        std::map<std::string, QString> captions;
        QString namePlaceholder;
        rig.whileTextDialogShown([&](TextDialog& dialog, SkinPage& page) {
            for (const char* name : {"Title Caption", "Hint Caption", "Name Caption", "Program Caption"}) {
                // A control that is missing or hidden is noted as "(none)", so it fails the
                // comparison with its name rather than crashing the test.
                const SkinControl* control = page.FindSkinControl(name);
                captions[name] = control && control->visible ? control->caption : QStringLiteral("(none)");
            }
            namePlaceholder = dialog.nameBox().placeholderText();
            page.FireControlClick("Cancel");
        });
        rig.clickMain(command);
        EXPECT_EQ(captions["Title Caption"], rig.row(title));
        EXPECT_EQ(captions["Hint Caption"], rig.row(text::kProfileDialogHint));
        EXPECT_EQ(captions["Name Caption"], rig.row(text::kProfileNameLabel));
        EXPECT_EQ(captions["Program Caption"], rig.row(text::kGameProgramLabel));
        EXPECT_EQ(namePlaceholder, rig.row(text::kProfileNameLabel));
    }
    // With equal titles the loop could not tell whether each command had its own.
    EXPECT_NE(rig.row(text::kCreateProfileTitle), rig.row(text::kEditProfileTitle));
}

// OK on a launch path that names no file turns the hint red and keeps the
// dialog open; OK again stores the path as typed. A path to a file, or a
// text to type, needs one OK.
TEST(LaunchDialog, APathThatNamesNoFileIsWarnedAboutOnceAndThenKept) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    const ProfileRecord& edited = rig.core.profiles.edited();
    QTimer::singleShot(0, [&] { rig.menu().close(); });
    rig.click(kAssignmentPage, "Macro Button1");
    // Lies in the test's own folder, where no file of that name is made.
    const QString missing = QString::fromStdString((rig.folder.path() / "no such program").string());
    const auto hintColour = [](SkinPage& page) { return page.FindSkinControl("Hint Caption")->fonts[kFontNormal].colour; };

    rig.whileTextDialogShown([&](TextDialog& dialog, SkinPage& page) {
        // Held by reference, so the caption is read anew at each check while the dialog changes
        // it.
        const SkinControl& hint = *page.FindSkinControl("Hint Caption");
        EXPECT_EQ(hint.caption, rig.row(text::kEnterOrSelectProgram));
        EXPECT_EQ(hintColour(page), kWhite);
        dialog.pathBox().setText(missing);
        // The first OK on this path: it must only warn, so the dialog has to be open still.
        page.FireControlClick("OK");
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(hint.caption, rig.row(text::kNoFileAtPath));
        // Drawn red: the caption's colour as the page draws it.
        const PackedColour warning = hintColour(page);
        EXPECT_EQ(warning, kWarningRed);
        // Tests the parts of the colour too, full red with little green and blue, so the name of
        // the constant is not taken at its word.
        EXPECT_EQ(RedOf(warning), 0xFF);
        EXPECT_LT(BlueOf(warning), 0x80);
        EXPECT_LT(GreenOf(warning), 0x80);
        // A changed path takes the plain hint back, and is checked afresh.
        dialog.pathBox().setText(missing + QStringLiteral("2"));
        EXPECT_EQ(hint.caption, rig.row(text::kEnterOrSelectProgram));
        EXPECT_EQ(hintColour(page), kWhite);
        page.FireControlClick("OK");
        // The OK for the earlier path does not count for this one: the new path gets a warning of
        // its own.
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.hintWarns());
        // The second OK on an unchanged path is taken as the user's decision.
        page.FireControlClick("OK");
        EXPECT_FALSE(dialog.isVisible());
    });
    rig.menu().entryAction("AssignLaunch")->trigger();
    EXPECT_EQ(edited.launchPaths[0].text(), (missing + QStringLiteral("2")).toStdU16String());
    // Slot 0 gives the first launch event.
    EXPECT_EQ(edited.slots[0].block.events[0].get(), 0x3080);

    const std::filesystem::path program = rig.folder.path() / "program";
    // The temporary stream closes at the end of the statement, so the file is complete. It gets no
    // execute permission: for the warning it is enough that a file is there.
    std::ofstream(program) << "#!/bin/sh\n";
    // The second pair gives the missing path to the text entry, where it is just something to type
    // and must not be checked as a file.
    for (const auto& [entry, text] : {std::pair{"AssignLaunch", QString::fromStdString(program.string())},
                                      {"AssignString", missing}}) {
        bool closedAtOnce = false;
        rig.whileTextDialogShown([&](TextDialog& dialog, SkinPage& page) {
            dialog.pathBox().setText(text);
            page.FireControlClick("OK");
            closedAtOnce = !dialog.isVisible();
            // Closes a dialog that stayed open, so a failure is reported below and the test does
            // not hang.
            if (!closedAtOnce) page.FireControlClick("Cancel");
        });
        rig.menu().entryAction(entry)->trigger();
        EXPECT_TRUE(closedAtOnce) << entry;
    }
    // Still the program from the first round: giving the slot a text afterwards has not touched
    // its launch path.
    EXPECT_EQ(edited.launchPaths[0].text(), program.u16string());
}

TEST(AssignmentMenu, AfterApplyTheKeyboardHoldsTheSlotBlocksByteForByte) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    ASSERT_TRUE(rig.plug());
    QTimer::singleShot(0, [&] { rig.menu().close(); });
    rig.click(kAssignmentPage, "Macro Button2");
    // Stored first and then replaced by the launch entry, so the keyboard must end up with the
    // later of the two.
    rig.menu().entryAction("WebSearch")->trigger();
    rig.answerTextDialog(std::nullopt, QStringLiteral("/usr/bin/true"), true);
    rig.menu().entryAction("AssignLaunch")->trigger();
    rig.clickMain("Apply");

    const ProfileRecord& current = rig.core.profiles.profile(rig.core.profiles.currentProfile());
    // Apply only starts the write, so the test waits until the whole slot area on the keyboard
    // matches, not just the slot that was changed.
    ASSERT_TRUE(WaitFor([&] {
        return std::memcmp(&rig.model.image().slots, &current.slotBlocks, sizeof current.slotBlocks) == 0;
    }));
    EXPECT_EQ(rig.model.image().slots[1].block.functionCode, kCodeLaunchProgram);
    // Slot 1 gives 0x3080 + 1.
    EXPECT_EQ(rig.model.image().slots[1].block.events[0].get(), 0x3081);
}

TEST(KeyActions, TheLaunchKeyRunsTheProgramOnceWithItsPathAsOnePath) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    ASSERT_TRUE(rig.plug());
    // A script in a folder whose name a shell would split, and the programs
    // such a split would run.
    const std::filesystem::path folder = rig.folder.path() / "a b;c";
    std::filesystem::create_directory(folder);
    const std::filesystem::path ran = rig.folder.path() / "ran.txt";
    const std::filesystem::path wrong = rig.folder.path() / "wrong.txt";
    auto script = [](const std::filesystem::path& file, const std::filesystem::path& out, const char* line) {
        // The output is appended, so a second run would leave a second line and not hide behind
        // the first. The line is not quoted in the script, which lets the shell fill in $PWD when
        // it runs.
        std::ofstream(file) << "#!/bin/sh\necho " << line << " >> '" << out.string() << "'\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    script(folder / "run me.sh", ran, "$PWD");
    script(rig.folder.path() / "a", wrong, "a");
    script(rig.folder.path() / "c", wrong, "c");

    QTimer::singleShot(0, [&] { rig.menu().close(); });
    rig.click(kAssignmentPage, "Macro Button2");
    rig.answerTextDialog(std::nullopt, QString::fromStdString((folder / "run me.sh").string()), true);
    rig.menu().entryAction("AssignLaunch")->trigger();
    rig.clickMain("Apply");
    ASSERT_EQ(rig.model.image().slots[1].block.events[0].get(), 0x3081);

    // Key 1 is the second one, whose slot was set above and which the trace calls P2.
    rig.model.pressKey(1);
    rig.backend->pump();
    // The shell makes the file before it writes the line: wait for the
    // whole line.
    ASSERT_TRUE(WaitFor([&] {
        // A file that does not exist yet reads as empty text, so the wait simply goes on.
        std::ifstream in(ran);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return !text.empty() && text.back() == '\n';
    }));
    std::ifstream lines(ran);
    std::string line;
    std::vector<std::string> runs;
    while (std::getline(lines, line)) runs.push_back(line);
    // Started in its own folder, once, and nothing else ran. The key is
    // handled in one go on this thread, so once the script's line is seen
    // the trace holds every start the key made.
    ASSERT_EQ(runs.size(), 1u);
    // The script wrote its working folder, so this shows where it was started, with the space and
    // the semicolon unharmed.
    EXPECT_EQ(runs[0], folder.string());
    // Either of the programs a split path would reach writes to this file, so it must not exist.
    EXPECT_FALSE(std::filesystem::exists(wrong));
    // Counted in the trace as well, since a second start might not have written its line yet.
    EXPECT_EQ(rig.traceLines.filter(QLatin1String("launch key P2: started")).size(), 1);
}

TEST(KeyActions, AMissingProgramOrAnEmptySlotDoesNothingAndTheTraceSaysWhy) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    ProfileSet& profiles = rig.core.profiles;
    profiles.ChangeAsLoaded(profiles.currentProfile(),
                            [](ProfileRecord& r) { r.launchPaths[2].setText(u"/no/such/program"); });
    rig.core.keyActions.performKeyAction(kActionLaunchBase + 2);
    // No other line has come in since the rig was built, so the single one must be about this key.
    ASSERT_EQ(rig.traceLines.size(), 1);
    EXPECT_TRUE(rig.traceLines.front().contains(QLatin1String("/no/such/program")));
    // An emptied path and, below, a slot this test never gave one: both are passed over without a
    // line, unlike a path that leads nowhere.
    profiles.ChangeAsLoaded(profiles.currentProfile(), [](ProfileRecord& r) { r.launchPaths[3].setText(u""); });
    rig.core.keyActions.performKeyAction(kActionLaunchBase + 3);
    rig.core.keyActions.performKeyAction(kActionLaunchBase + 4);
    EXPECT_EQ(rig.traceLines.size(), 1);
}

TEST(KeyActions, TheTextKeyTypesIntoOurOwnFocusedBox) {
    KeyRig rig;
    ASSERT_TRUE(rig.built);
    rig.window->show();
    rig.window->activateWindow();
    rig.clickMain("Performance Page");
    QLineEdit* box = rig.window->performancePage()->repeatTestBox();
    box->setFocus();
    // Focus may arrive some turns of the event loop after it was asked for, and the key's text
    // goes to our own box only if it has it, so both the box and an active window are waited for.
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == box && QApplication::activeWindow(); }));
    // Has a letter outside ASCII and a character of two units, which must arrive in the box as one
    // and not as two halves.
    rig.core.profiles.ChangeAsLoaded(rig.core.profiles.currentProfile(),
                                     [](ProfileRecord& r) { r.sendStrings[1].setText(u"Héllo \xD83D\xDE00"); });
    rig.core.keyActions.performKeyAction(kActionSendTextBase + 1);
    EXPECT_EQ(box->text(), QString::fromUtf16(u"Héllo \xD83D\xDE00"));
}


}  // namespace
}  // namespace varkel::app
