// The main window built from the default skin: pages, page switching,
// profile selection, captions, closing to the tray, and the keyboard's
// connection through the in-process simulated keyboard.
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include <QHelpEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QToolTip>

#include "support/program_rig.h"
#include "app/tray_icon.h"
#include "lighting/lighting_pages.h"
#include "lighting/live_key_colours.h"
#include "skin/window_placement.h"
#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "keys/key_actions.h"
#include "platform/window/minimise.h"

namespace varkel::app {
namespace {

using testing::ProgramFolderFixture;
using testing::ProgramRig;
using testing::WaitFor;

// buildMainWindow() runs alone here: there is no start() and no keyboard, so what is checked comes
// from the skin and the program's defaults.
TEST(MainWindow, BuildsFromTheDefaultSkinWithTheBacklightPageInFront) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    EXPECT_EQ(rig.window->objectName(), QStringLiteral("TForm1"));
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Varkel Gaming Keyboard"));
    EXPECT_TRUE(rig.window->windowFlags() & Qt::FramelessWindowHint);
    MainPages& pages = rig.window->pages();
    // contentPage() builds a page that does not exist yet, so the loop also proves that the three
    // content pages can be made from the default skin.
    for (int i = 0; i < 3; ++i) EXPECT_NE(pages.contentPage(i), nullptr) << i;
    EXPECT_NE(pages.keyboardPage(), nullptr);
    EXPECT_EQ(pages.lastPage(), kBacklightPage);
    // A tab is a pair of controls, the plain name and the one ending in Ext, and both must be
    // checked together whenever their page is in front.
    EXPECT_TRUE(rig.mainPage().IsControlChecked("Backlight Page"));
    EXPECT_TRUE(rig.mainPage().IsControlChecked("Backlight Page Ext"));
    // The window takes the main page's size.
    EXPECT_EQ(rig.window->size(), pages.mainPage()->normalImage().size());
}

TEST(MainWindow, MainPageCaptionsComeFromTheLanguageTable) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    // A control's name is its key in the skin, not its text, and the two can disagree: "Apply"
    // reads SAVE while "Save" reads OUT. Code must look controls up by the first column; the
    // second changes with the language.
    const std::pair<const char*, const char*> captions[] = {
        {"Profile1", "PROFILE1"},      {"Profile5", "PROFILE5"},        {"Performance Page", "Performance"},
        {"Backlight Page", "Backlight"}, {"Assignment Page", "Assignment"}, {"Language", "ENGLISH"},
        {"Default Setting", "Default"}, {"Apply", "SAVE"},              {"Reload", "RESET"},
        {"Load", "IN"},                {"Save", "OUT"},                 {"Web1", "https://www.varkel.example/"},
    };
    for (const auto& [name, caption] : captions) {
        const SkinControl* control = rig.mainPage().FindSkinControl(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->caption, QString::fromUtf8(caption)) << name;
    }
    // Asking for this page builds it, so the check shows that a page gets its captions while it is
    // being built, with no separate refresh.
    EXPECT_EQ(rig.window->pages().contentPage(kPerformancePage)->FindSkinControl("Key Mode Caption")->caption,
              QStringLiteral("N Key Rollover"));
}

TEST(MainWindow, TabsSwitchPagesAndProfileButtonsSelectTheEditedProfile) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    MainPages& pages = rig.window->pages();

    // One tab is clicked by its plain name and the next by its Ext name. Each time the other half
    // of the pair is checked, so either half must switch the page and mark both.
    rig.click("Performance Page");
    EXPECT_EQ(pages.lastPage(), kPerformancePage);
    EXPECT_TRUE(rig.mainPage().IsControlChecked("Performance Page Ext"));
    EXPECT_FALSE(rig.mainPage().IsControlChecked("Backlight Page"));
    rig.click("Assignment Page Ext");
    EXPECT_EQ(pages.lastPage(), kAssignmentPage);
    EXPECT_TRUE(rig.mainPage().IsControlChecked("Assignment Page"));
    // Pages are numbered 0 to 2. Both 3 and -1 lie just outside that range and must be ignored,
    // leaving the assignment page (2) in front.
    pages.showPage(3);
    pages.showPage(-1);
    EXPECT_EQ(pages.lastPage(), kAssignmentPage);

    // Buttons count from 1 and profiles from 0, so "Profile3" edits profile 2.
    rig.click("Profile3");
    EXPECT_EQ(rig.core.profiles.editedProfile(), 2);
    EXPECT_EQ(rig.core.profiles.currentProfile(), 0);  // the keyboard keeps its profile until Apply
    EXPECT_TRUE(rig.mainPage().IsControlChecked("Profile3"));
    EXPECT_FALSE(rig.mainPage().IsControlChecked("Profile1"));
}

TEST(MainWindow, PagesNotInFrontAreBuiltWhenFirstShownWithTheValuesOfThatMoment) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    MainPages& pages = rig.window->pages();
    // builtContentPage() reports a page without making it. contentPage() would build the page and
    // so spoil the two null checks below.
    ASSERT_NE(pages.builtContentPage(kBacklightPage), nullptr);
    EXPECT_EQ(pages.builtContentPage(kPerformancePage), nullptr);
    EXPECT_EQ(pages.builtContentPage(kAssignmentPage), nullptr);

    // Another profile and language before the pages exist.
    rig.core.profiles.ChangeAsLoaded(2, [&](ProfileRecord& third) {
        // Each value shows up on a control checked below: rollover mode 1 checks "Key Game Mode"
        // instead of "Key Std Mode", delay 3 sets the slider, and the WASD swap on its own must
        // leave the macro swap unchecked.
        third.settings.block.rolloverMode = 1;
        third.repeatDelay.set(3);
        third.settings.block.gameMode = 1;
        third.settings.block.gameModeOptions = kSwapWasdArrows;
    });
    rig.click("Profile3");
    // The caption text is taken before and after the switch, and the two must differ. If both
    // languages had the same text, a page built in the old language would pass the caption check
    // below.
    const QString english = QString::fromUtf8(rig.core.texts.LanguageText(text::kNKeyRollover).data());
    rig.window->SwitchLanguage(1);
    const QString chosen = QString::fromUtf8(rig.core.texts.LanguageText(text::kNKeyRollover).data());
    ASSERT_NE(chosen, english);

    rig.click("Performance Page");
    // Looked up with builtContentPage(), so that the click has to be what built the page and not
    // this question.
    SkinPage* performance = pages.builtContentPage(kPerformancePage);
    ASSERT_NE(performance, nullptr);
    EXPECT_TRUE(performance->IsControlChecked("Key Game Mode"));
    EXPECT_FALSE(performance->IsControlChecked("Key Std Mode"));
    EXPECT_EQ(performance->FindControl<SliderControl>("Repeat Delay")->value, 3);
    EXPECT_EQ(performance->FindSkinControl("Key Mode Caption")->caption, chosen);
    // A page built after the language switch must end up with the same font as the main page,
    // which was there before it.
    EXPECT_EQ(performance->font().name, pages.mainPage()->font().name);

    rig.click("Assignment Page");
    SkinPage* assignment = pages.builtContentPage(kAssignmentPage);
    ASSERT_NE(assignment, nullptr);
    EXPECT_TRUE(assignment->IsControlChecked("G Mode On"));
    EXPECT_TRUE(assignment->IsControlChecked("G Mode Option Swap WASD"));
    EXPECT_FALSE(assignment->IsControlChecked("G Mode Option Swap Macro"));
}

TEST(MainWindow, APageBuiltWhileAnotherIsInFrontStaysBehindIt) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    MainPages& pages = rig.window->pages();
    QWidget* front = pages.builtContentPage(kBacklightPage)->picture();
    // childAt() returns the topmost visible child at a point, so comparing it with a page's
    // picture tells which page the user sees there.
    const QPoint inside = front->geometry().center();
    ASSERT_EQ(rig.window->childAt(inside), front);
    // Qt puts a new child widget above its siblings. A page built out of turn would therefore
    // cover the front page if the build did not keep it behind or hidden.
    SkinPage* performance = pages.contentPage(kPerformancePage);
    ASSERT_NE(performance, nullptr);
    EXPECT_EQ(rig.window->childAt(inside), front);
    EXPECT_EQ(pages.lastPage(), kBacklightPage);
    rig.click("Performance Page");
    EXPECT_EQ(rig.window->childAt(inside), performance->picture());
}

// MainPageCommandOf() turns a control's name into a kind and an index within that kind: "Profile5"
// gives SelectProfile with 4. The match is exact, case included, so "profile1" finds nothing, and
// a name without a command gives None with -1.
TEST(MainWindow, MainPageCommandsAreLookedUpInTableOrder) {
    const struct {
        const char* name;
        MainPageCommand::Kind kind;
        int index;
    } cases[] = {
        {"Performance Page", MainPageCommand::ShowPage, 0}, {"Assignment Page Ext", MainPageCommand::ShowPage, 2},
        {"Profile5", MainPageCommand::SelectProfile, 4},    {"Save", MainPageCommand::FileCommand, 2},
        {"Reload", MainPageCommand::WindowCommand, 11},     {"Keyboard Pos", MainPageCommand::WindowCommand, 12},
        {"Version", MainPageCommand::None, -1},             {"profile1", MainPageCommand::None, -1},
    };
    for (const auto& c : cases) {
        const MainPageCommand command = MainPageCommandOf(c.name);
        EXPECT_EQ(command.kind, c.kind) << c.name;
        EXPECT_EQ(command.index, c.index) << c.name;
    }
}

TEST(MainWindow, WithoutSkinFilesTheBuildFails) {
    ProgramRig rig(false);
    EXPECT_FALSE(rig.window->buildMainWindow());
    // A failed build leaves nothing half made: the main page stays null and mainWindowBuilt()
    // false, so a later question gets the same answer as the return value did.
    EXPECT_EQ(rig.window->pages().mainPage(), nullptr);
    EXPECT_FALSE(rig.window->mainWindowBuilt());
}

TEST(MainWindow, StaysHiddenWithoutAKeyboardAndClosingOnlyHidesIt) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    EXPECT_FALSE(rig.window->tray()->configEnabled());
    // QIcon has no equality operator. Copies of one icon share a cache key, so equal keys mean
    // that the tray shows that very icon.
    EXPECT_EQ(rig.window->tray()->currentIcon().cacheKey(), rig.window->tray()->unplugIcon().cacheKey());

    // Without a keyboard even an explicit request to open the window is ignored, and with the
    // window hidden the live colours must not run.
    rig.core.keyActions.performKeyAction(kActionOpenWindow);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_FALSE(rig.window->lighting().liveColours().running());

    QSignalSpy finished(rig.window.get(), &MainWindow::exitFinished);
    // QWidget::close() returns false when the window refuses the close event. With a tray the
    // window refuses it and stays hidden, so exitFinished comes from exitProgram() and not from
    // closing.
    EXPECT_FALSE(rig.window->close());
    EXPECT_EQ(finished.count(), 0);
    rig.window->exitProgram();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(rig.window->exiting());
}

TEST(MainWindow, PluggingTheKeyboardConnectsItShowsTheWindowAndSwitchesTheTray) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    ASSERT_TRUE(rig.plug());
    TrayIcon& tray = *rig.window->tray();
    EXPECT_TRUE(tray.configEnabled());
    EXPECT_EQ(tray.currentIcon().cacheKey(), tray.normalIcon().cacheKey());
    EXPECT_TRUE(rig.window->isVisible());  // the first connection shows the window
    // This caption is filled from the keyboard, so text here means that the connection reached the
    // page as well as the tray.
    EXPECT_FALSE(rig.mainPage().FindSkinControl("Firmware Version")->caption.isEmpty());
    // The key colours run once the window is the active one.
    EXPECT_TRUE(WaitFor([&] { return rig.window->lighting().liveColours().running(); }));

    // The page's Exit only hides the window; the LED timer stops with it.
    rig.click("Exit");
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_FALSE(rig.window->lighting().liveColours().running());
    EXPECT_FALSE(rig.window->exiting());

    // Unplugged: unplugged icon, Config disabled, window hidden.
    rig.window->ShowMainWindow(true, false);
    // The window has to be visible before the unplug; otherwise the hidden window at the end would
    // prove nothing.
    ASSERT_TRUE(rig.window->isVisible());
    rig.model.unplug();
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return !rig.core.connection->present(); }));
    // The tray gets a wait of its own, so the test does not depend on it having changed in the
    // same step as the connection.
    ASSERT_TRUE(WaitFor([&] { return !tray.configEnabled(); }));
    EXPECT_EQ(tray.currentIcon().cacheKey(), tray.unplugIcon().cacheKey());
    EXPECT_FALSE(rig.window->isVisible());
}

// What the keyboard had been asked when the window showed.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void()> onShow) : onShow_(std::move(onShow)) {}
    // An event filter runs before the window handles the event, so onShow_ sees the state just
    // ahead of the showing. Returning false passes the event on; true would swallow it. The
    // callback runs at every Show, so a caller who wants the first one must keep it apart.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) onShow_();
        return false;
    }

private:
    std::function<void()> onShow_;
};

// Lists the commands in the order they were sent. The command is byte 1 of an Output report; other
// kinds of report, and those too short to have a byte 1, are skipped.
std::vector<uint8_t> CommandsSent(const sim::FirmwareModel& model) {
    std::vector<uint8_t> commands;
    for (const sim::HostReport& r : model.recorded())
        if (r.kind == sim::HostReport::Kind::Output && r.bytes.size() > 1) commands.push_back(r.bytes[1]);
    return commands;
}

TEST(MainWindow, WithATrayTheWindowShowsBeforeTheKeyboardIsReadThenTakesItsState) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    rig.window->showAtStart();
    EXPECT_FALSE(rig.window->isVisible()) << "no keyboard yet: the tray holds the program";
    // Recording starts before the plug, so the log holds the whole connection from its first
    // command.
    rig.model.setRecording(true);
    std::optional<std::vector<uint8_t>> sentWhenShown;
    // The optional keeps the first snapshot: a later Show, after the memory has been read, must
    // not overwrite it.
    ShowWatcher watcher([&] {
        if (!sentWhenShown) sentWhenShown = CommandsSent(rig.model);
    });
    rig.window->installEventFilter(&watcher);
    ASSERT_TRUE(rig.plug());
    // There is no wait between the plug and this check, so the window has to show within plug()
    // itself.
    ASSERT_TRUE(sentWhenShown.has_value());
    // Other commands may have gone out by now; what must not have happened yet is a memory read.
    EXPECT_EQ(std::count(sentWhenShown->begin(), sentWhenShown->end(), uint8_t(device::kReadMemory)), 0);
    // Once read, the window is filled in as the connection always left it:
    // the state is asked after the last memory read.
    ASSERT_TRUE(WaitFor([&] {
        // Searching backwards finds the last memory read, and the second search covers just the
        // commands sent after it. For state, read, read, state, that range holds the final state
        // request and the wait ends. For state, read it is empty, find returns lastRead, and the
        // wait goes on. The log is fetched anew at each try because it keeps growing.
        const auto sent = CommandsSent(rig.model);
        const auto lastRead = std::find(sent.rbegin(), sent.rend(), uint8_t(device::kReadMemory));
        return lastRead != sent.rend() && std::find(sent.rbegin(), lastRead, uint8_t(device::kGetState)) != lastRead;
    }));
    EXPECT_TRUE(rig.window->isVisible());
    rig.window->removeEventFilter(&watcher);
}

TEST(TrayIcon, AClickOpensTheWindowAndADoubleClickOpensItOnce) {
    using Reason = QSystemTrayIcon::ActivationReason;
    // The reports an icon delivers and how often the window should open for them. DoubleClick can
    // neither be ignored nor simply counted: alone it opens the window, but straight after a
    // Trigger it belongs to the same gesture and adds nothing. Two Triggers are two openings.
    struct Case {
        const char* what;
        std::vector<Reason> reports;
        bool enabled;
        int opens;
    };
    const Case cases[] = {
        {"a click (StatusNotifierItem Activate, XEmbed press)", {QSystemTrayIcon::Trigger}, true, 1},
        {"an XEmbed double click", {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}, true, 1},
        {"a double click alone", {QSystemTrayIcon::DoubleClick}, true, 1},
        {"two clicks", {QSystemTrayIcon::Trigger, QSystemTrayIcon::Trigger}, true, 2},
        {"the context and middle buttons", {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}, true, 0},
        {"a click while the keyboard is written", {QSystemTrayIcon::Trigger}, false, 0},
    };
    testing::WidgetApp();  // the tray's menu is a widget
    ProgramFolderFixture folder;
    for (const Case& c : cases) {
        // A new icon for each case, so that a Trigger from the case before cannot influence how a
        // DoubleClick is taken.
        TrayIcon tray(folder.withSeparator());
        tray.setEnabled(c.enabled);
        QSignalSpy opened(&tray, &TrayIcon::showRequested);
        // The reports go straight into the handler, so the test needs no desktop that shows a
        // tray.
        for (Reason r : c.reports) tray.onActivated(r);
        EXPECT_EQ(opened.count(), c.opens) << c.what;
    }
}

TEST(MainWindow, TrayHintTellsTheKeyboardStateInTheCurrentLanguage) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    TrayIcon& tray = *rig.window->tray();
    EXPECT_EQ(tray.hint(), QStringLiteral("Varkel Gaming Keyboard\nNo keyboard connected"));

    // Listed but refused: found, but it cannot be opened; for want of
    // permission the hint says to install the rule.
    rig.backend->refuseOpenWith = EBUSY;
    // The refusal is set before the plug, so the very first attempt to open the keyboard meets it.
    // EBUSY leads to cannotOpen(), EACCES further down to noPermission().
    rig.model.plug();
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return rig.core.connection->cannotOpen(); }));
    EXPECT_EQ(tray.hint(), QStringLiteral("Varkel Gaming Keyboard\nKeyboard found but cannot be opened"));
    EXPECT_FALSE(tray.configEnabled());
    rig.backend->refuseOpenWith = EACCES;
    // Enumerating again makes the program retry a keyboard that is still plugged in. Without it
    // the changed error would not be met.
    rig.core.devices->enumerateNow();
    ASSERT_TRUE(WaitFor([&] { return rig.core.connection->noPermission(); }));
    EXPECT_EQ(tray.hint(), QStringLiteral("Varkel Gaming Keyboard\nKeyboard found but cannot be opened\n"
                                          "Install the udev rule 70-varkel.rules, then plug the keyboard in again"));

    // Opened at last: connected, with the firmware version.
    rig.backend->refuseOpenWith = 0;
    rig.core.devices->enumerateNow();
    ASSERT_TRUE(WaitFor([&] { return rig.core.connection->present(); }));
    EXPECT_FALSE(rig.core.connection->cannotOpen());
    EXPECT_EQ(tray.hint(), QStringLiteral("Varkel Gaming Keyboard\nKeyboard connected, firmware 1.10"));

    // A language switch rewrites the hint; an unplug goes back to none.
    rig.window->SwitchLanguage(2);
    // The first line stays the same in every language checked here, while the state line is
    // translated around the same firmware version.
    EXPECT_EQ(tray.hint(), QStringLiteral("Varkel Gaming Keyboard\n鍵盤已連接,韌體版本 1.10"));
    rig.model.unplug();
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return !rig.core.connection->present(); }));
    EXPECT_EQ(tray.hint(), QStringLiteral("Varkel Gaming Keyboard\n未連接鍵盤"));
}

TEST(MainWindow, TrayHintWithoutPermissionSaysToInstallTheRule) {
    Localisation texts;
    // The hint has three lines: title, state and remedy. The state is compared with the language
    // table; the remedy is checked just for "udev" and the rule's file name, which a translation
    // must keep because the user needs them literally.
    for (int setting : {0, 1, 2}) {
        texts.setting = setting;
        texts.ChooseLanguage(Language::English);
        const QStringList lines = TrayHintText(KeyboardState::NoPermission, {}, texts).split(QLatin1Char('\n'));
        // An ASSERT, because the lines below index the list and a shorter one would be read past
        // its end.
        ASSERT_EQ(lines.size(), 3) << setting;
        EXPECT_EQ(lines[1], QString::fromUtf8(texts.LanguageText(text::kTrayCannotOpen).data()));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("udev"))) << lines[2].toStdString();
        EXPECT_TRUE(lines[2].contains(QStringLiteral("70-varkel.rules"))) << lines[2].toStdString();
    }
}

TEST(MainWindow, IconOnlyControlsShowATooltipInTheCurrentLanguage) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.window->show();
    SkinPage& page = rig.mainPage();
    // Tooltips are found by position, not by name, so each control is probed at the middle of its
    // rectangle: edges at 10 and 30 give 20.
    const auto centre = [&](const char* name) {
        const SkinRect& r = page.FindSkinControl(name)->main.rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const std::pair<const char*, const char*> english[] = {
        {"Create", "New profile"}, {"Edit", "Edit profile"},
        {"Load", "Load a profile from a file"}, {"Save", "Save the profile to a file"}, {"Help", "Help"},
        {"Min", "Minimise"}, {"Exit", "Close"}, {"Ok", "OK"}, {"Cancel", "CANCEL"},
    };
    for (const auto& [name, tip] : english) EXPECT_EQ(page.ToolTipAt(centre(name)), QString::fromUtf8(tip)) << name;
    EXPECT_TRUE(page.ToolTipAt(centre("Apply")).isEmpty());  // it says what it does

    // The picture shows it where the pointer rests.
    QWidget* picture = page.picture();
    // The help event is sent by hand, so no real pointer has to rest on the control. It carries
    // both the local point, which finds the control, and the global one, which places the tip on
    // the screen.
    QHelpEvent help(QEvent::ToolTip, centre("Min"), picture->mapToGlobal(centre("Min")));
    QCoreApplication::sendEvent(picture, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Minimise"));
    // The tooltip belongs to the whole application, so it is taken down before it can linger into
    // later checks.
    QToolTip::hideText();

    rig.window->SwitchLanguage(1);
    EXPECT_EQ(page.ToolTipAt(centre("Create")), QStringLiteral("新建配置文件"));
    EXPECT_EQ(page.ToolTipAt(centre("Exit")), QStringLiteral("关闭"));
}

TEST(Desktop, OffersMinimiseExceptOnSwayAndABareXServer) {
    using platform::DesktopFacts;
    using enum platform::DisplaySession;
    // Facts are the session, the desktop name, whether a sway socket exists and, for X11, whether
    // a window manager runs. The name is a colon-separated list compared entry by entry:
    // "foo:sway" counts as sway, "swayfx-like" does not. On Wayland the socket is enough even with
    // an empty name.
    const std::pair<DesktopFacts, bool> cases[] = {
        {{X11, "", false, true}, true},
        {{X11, "", false, false}, false},  // no window manager
        {{X11, "sway", true, true}, false},  // through sway's XWayland
        {{X11, "XFCE", false, true}, true},
        {{Wayland, "GNOME", false}, true},
        {{Wayland, "KDE", false}, true},
        {{Wayland, "", true}, false},
        {{Wayland, "sway", false}, false},
        {{Wayland, "foo:sway", false}, false},
        {{Wayland, "swayfx-like", false}, true},
        {{Other, "", false}, true},
    };
    for (const auto& [facts, offered] : cases)
        EXPECT_EQ(platform::OffersMinimise(facts), offered)
            << static_cast<int>(facts.session) << " " << facts.currentDesktop << " " << facts.swaySocket;
}

// Where the desktop has no minimised state, Min hides the window into the
// tray; with no tray either it leaves the window and its tooltip says why.
TEST(MainWindow, MinimiseWhereTheDesktopHasNoMinimisedState) {
    const struct {
        bool offered;
        bool tray;
        bool minimised;
        bool shown;
        int tip;
    } cases[] = {
        {true, true, true, true, text::kTipMinimise},
        {true, false, true, true, text::kTipMinimise},
        {false, true, false, false, text::kTipMinimise},
        {false, false, false, true, text::kTipMinimiseNotOffered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offered " << c.offered << " tray " << c.tray);
        ProgramRig rig;
        ASSERT_TRUE(rig.window->buildMainWindow());
        // Set by hand so that the result does not depend on the desktop the test happens to run
        // on.
        rig.window->setMinimiseOffered(c.offered);
        rig.start(c.tray);
        // Shown directly because no keyboard is plugged in, and with a tray the program would keep
        // the window hidden until one is.
        rig.window->show();
        ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible(); }));
        SkinPage& page = rig.mainPage();
        const SkinRect& r = page.FindSkinControl("Min")->main.rect;
        const QString expectedTip = QString::fromUtf8(rig.core.texts.LanguageText(c.tip).data());
        EXPECT_EQ(page.ToolTipAt(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)), expectedTip);
        rig.click("Min");
        QCoreApplication::processEvents();
        // Qt counts a minimised window as visible, which is why the first two rows expect both.
        // Hidden in the tray means neither.
        EXPECT_EQ(rig.window->isMinimized(), c.minimised);
        EXPECT_EQ(rig.window->isVisible(), c.shown);
        EXPECT_FALSE(rig.window->exiting());
    }
}

TEST(MainWindow, OpensFullyOnTheScreenItIsOn) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    ASSERT_TRUE(rig.plug());
    ASSERT_TRUE(rig.window->isVisible());
    const QRect available = rig.window->screen()->availableGeometry();
    // PlaceWithin() gives the corner where the frame belongs, so a window already at that corner
    // needs no correction.
    const auto onScreen = [&] {
        const QRect frame = rig.window->frameGeometry();
        // Inside, or at the top-left corner of a screen smaller than the window.
        return frame.topLeft() == PlaceWithin(frame, available) && available.contains(frame.topLeft());
    };
    EXPECT_TRUE(onScreen());

    // Left hanging off the bottom right corner, it comes back on the next opening.
    rig.click("Exit");
    // Moved while hidden, so the next opening has to correct it. With a right edge at 1919 the
    // window would start at 1879 and show a strip 41 pixels wide.
    rig.window->move(available.right() - 40, available.bottom() - 40);
    rig.window->ShowMainWindow(true, false);
    ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible(); }));
    EXPECT_TRUE(onScreen()) << rig.window->x() << "," << rig.window->y();
}

TEST(MainWindow, HideKeepsTheWindowClosedOnTheFirstConnection) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    // Must come before the plug, since the first connection is what would open the window.
    rig.window->setFirstShow(false);
    rig.start();
    ASSERT_TRUE(rig.plug());
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_TRUE(rig.window->tray()->configEnabled());
    // A key asking for the window opens it.
    rig.core.keyActions.performKeyAction(kActionOpenWindow);
    EXPECT_TRUE(rig.window->isVisible());
}

TEST(MainWindow, ProfileKeysSwitchTheCurrentProfile) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    ASSERT_TRUE(rig.plug());
    ProfileSet& profiles = rig.core.profiles;
    // There are five profiles, 0 to 4. Up stops at 4 and down at 0, while cycle wraps from 4 to 0.
    // The codes 0x84 and 0x05 must leave the profile alone.
    const struct {
        int from, code, to;
    } cases[] = {
        {0, kActionProfileUp, 1}, {4, kActionProfileUp, 4},     {0, kActionProfileDown, 0},
        {3, kActionProfileDown, 2}, {4, kActionProfileCycle, 0}, {2, kActionProfileCycle, 3},
        {2, 0x84, 2},             {2, 0x05, 2},
    };
    for (const auto& c : cases) {
        (void)rig.core.commands.SwitchProfile(c.from);
        ASSERT_EQ(profiles.currentProfile(), c.from);
        rig.core.keyActions.performKeyAction(c.code);
        EXPECT_EQ(profiles.currentProfile(), c.to) << c.from << " " << c.code;
        // A profile key moves the edited profile along with the current one, unlike a click on a
        // profile button, which moves just the edited one until Apply.
        EXPECT_EQ(profiles.editedProfile(), c.to) << c.from << " " << c.code;
    }
}

TEST(MainWindow, ClosingUndoesAPreviewedKeyRepeat) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    ASSERT_TRUE(rig.plug());
    ProfileSet& profiles = rig.core.profiles;
    // Copied out before any edit, as the values that closing has to bring back.
    const int appliedDelay = profiles.appliedRepeat().delay;
    const int appliedSpeed = profiles.appliedRepeat().speed;
    ASSERT_EQ(rig.keyRepeat->delayValue, appliedDelay);

    // The page previews other values of the edited profile...
    profiles.EditEdited([&](ProfileRecord& r) { r.repeatDelay.set(appliedDelay == 3 ? 0 : 3); });
    // The new values are picked to differ from the applied ones whatever those are: speed 0
    // becomes 31, any other becomes 0. The check for a changed value therefore cannot fail by
    // coincidence.
    profiles.EditEdited([&](ProfileRecord& r) { r.repeatSpeed.set(appliedSpeed == 0 ? 31 : 0); });
    rig.window->refreshAllPages();
    EXPECT_NE(rig.keyRepeat->delayValue, appliedDelay);
    // calls.back() on an empty list is undefined, so the test stops here if nothing was called.
    ASSERT_FALSE(rig.keyRepeat->calls.empty());
    EXPECT_NE(rig.keyRepeat->calls.back().find("preview"), std::string::npos);

    // ...and closing without applying puts the applied ones back.
    rig.window->close();
    EXPECT_EQ(rig.keyRepeat->delayValue, appliedDelay);
    EXPECT_EQ(rig.keyRepeat->speedValue, appliedSpeed);
}

TEST(MainWindow, AMovedPageRestartsTheRunningKeyColourTimerOnly) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    const lighting::LiveKeyColours& live = rig.window->lighting().liveColours();

    // sendEvent() delivers the event before it returns, so its effect can be checked on the next
    // line.
    SkinOwnerMovedEvent stopped;
    QCoreApplication::sendEvent(rig.window.get(), &stopped);
    EXPECT_FALSE(live.running()) << "a move does not start the colours of a hidden window";

    rig.start();
    ASSERT_TRUE(rig.plug());
    ASSERT_TRUE(WaitFor([&] { return live.running(); }));
    // Waits until less than half the interval is left, so that a restart stands out: with an
    // interval of 100 ms the time left would jump from under 50 to about 100.
    ASSERT_TRUE(WaitFor([&] { return live.timer().remainingTime() < lighting::kLiveColourIntervalMs / 2; }));
    const int beforeNotices = live.timer().remainingTime();
    QEvent foreign(static_cast<QEvent::Type>(kSkinOwnerMovedEvent + 1));  // another event: ignored
    QCoreApplication::sendEvent(rig.window.get(), &foreign);
    // Time left can only fall while the timer is untouched, so a value no higher than before shows
    // that the foreign event did not restart it.
    EXPECT_LE(live.timer().remainingTime(), beforeNotices);
    // A restart rearms the full interval.
    SkinOwnerMovedEvent moved;
    QCoreApplication::sendEvent(rig.window.get(), &moved);
    EXPECT_GT(live.timer().remainingTime(), beforeNotices);
}

TEST(MainWindow, WithoutATrayTheWindowShowsAndClosingEndsTheProgram) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start(false);
    rig.window->showAtStart();
    EXPECT_TRUE(rig.window->isVisible());
    // No tray shows an icon: it is made after the window, once the event
    // loop runs, and it then tells the keyboard's state as ever.
    EXPECT_EQ(rig.window->tray(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return rig.window->tray() != nullptr; }));
    EXPECT_EQ(rig.window->tray()->currentIcon().cacheKey(), rig.window->tray()->unplugIcon().cacheKey());
    // A keyboard coming and going leaves the window open.
    ASSERT_TRUE(rig.plug());
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_EQ(rig.window->tray()->currentIcon().cacheKey(), rig.window->tray()->normalIcon().cacheKey());
    rig.model.unplug();
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return !rig.core.connection->present(); }));
    // With a tray an unplug hides the window. Without one the user would have no way back to it,
    // so it stays.
    EXPECT_TRUE(rig.window->isVisible());
    QSignalSpy finished(rig.window.get(), &MainWindow::exitFinished);
    rig.click("Exit");
    // The same Exit button only hides the window when there is a tray; here it has to end the
    // program, and exactly once.
    EXPECT_EQ(finished.count(), 1);
}

TEST(MainWindow, WithoutATrayHideKeepsTheProgramInTheBackgroundUntilASecondStart) {
    ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    // This one setting holds the window back twice: in showAtStart() and again at the first
    // connection.
    rig.window->setFirstShow(false);
    rig.start(false);
    rig.window->showAtStart();
    EXPECT_FALSE(rig.window->isVisible());
    ASSERT_TRUE(rig.plug());
    EXPECT_FALSE(rig.window->isVisible()) << "the first connection keeps the window closed";
    // A window that has not been opened yet does not count as closed, so the program keeps running
    // although neither window nor tray is there.
    EXPECT_FALSE(rig.window->exiting());

    // What the single-instance channel does for a second start.
    rig.window->ShowMainWindow(true, false);
    // The setting covers the first showing alone; an explicit request opens the window all the
    // same.
    EXPECT_TRUE(rig.window->isVisible());
    // Closed again with no tray to hide into: the program ends.
    QSignalSpy finished(rig.window.get(), &MainWindow::exitFinished);
    rig.window->close();
    EXPECT_EQ(finished.count(), 1);
}

}  // namespace
}  // namespace varkel::app
