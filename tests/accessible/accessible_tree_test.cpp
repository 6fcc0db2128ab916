// The main window, its pages and the windows it opens, read and worked
// through AT-SPI as a screen reader does.
#include "screen_reader_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QMenu>
#include <QTimer>

#include "app/main_pages.h"
#include "keys/assignment_menu.h"
#include "keys/text_dialog.h"
#include "macros/macro_window.h"
#include "device/protocol.h"
#include "i18n/language_rows.h"
#include "lighting/effects.h"
#include "skin/row_text.h"

namespace varkel::app {
namespace {

using testing::AccessibleNode;
using testing::WaitFor;

using testing::ExpectEveryControlNamed;
using testing::Listing;

// Finds the first node of this role and name that is also marked as showing, so a hidden control
// of the same name does not count. The result points into `nodes` and is good only while that
// vector lives unchanged; null when there is no match.
const AccessibleNode* FindNode(const std::vector<AccessibleNode>& nodes, const std::string& role,
                               const std::string& name) {
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const AccessibleNode& n) {
        return n.role == role && n.name == name && n.has("showing");
    });
    return found == nodes.end() ? nullptr : &*found;
}

// The helpers search everything the model has recorded, not just the latest action, so a test
// clears the record before the action whose reports it wants to check.
class AccessibleTree : public testing::ScreenReaderTest {
protected:
    // A text of the window in the current language.
    QString text(int row) const { return RowText(rig->core.texts, row); }
    // The brightness the last preview wrote: the third byte of the settings
    // at address 0.
    int previewedBrightness() const {
        // Each match overwrites the one before, so the last write wins; -1 stays when no such
        // write was recorded. Bytes 2 and 3 must be 0 to pick address 0, and the settings start at
        // byte 5, hence the 5 added to the field's offset.
        int value = -1;
        for (const auto& r : rig->model.recorded())
            if (r.kind == sim::HostReport::Kind::Output && r.bytes[1] == device::kWriteMemory && r.bytes[2] == 0 &&
                r.bytes[3] == 0)
                value = r.bytes[5 + offsetof(SettingsBlock, brightness)];
        return value;
    }
    // Tells only that the command occurs somewhere in the record, not how often or in which order.
    bool sent(uint8_t command) const {
        for (const auto& r : rig->model.recorded())
            if (r.kind == sim::HostReport::Kind::Output && r.bytes[1] == command) return true;
        return false;
    }
};

TEST_F(AccessibleTree, EveryControlOfEveryPageHasARoleAndANameInEachLanguage) {
    // Language 0 comes last, so the checks after the loop run in it.
    for (int language : {1, 2, 0}) {
        rig->window->SwitchLanguage(language);
        for (int page : {kPerformancePage, kBacklightPage, kAssignmentPage}) {
            rig->window->pages().showPage(page);
            const auto nodes = tree();
            const std::string where = "language " + std::to_string(language) + ", page " + std::to_string(page);
            ExpectEveryControlNamed(nodes, where);
            // The expectations do not stop the test by themselves: the tree is printed for the
            // first page that fails, and the remaining pages are skipped.
            if (HasFailure()) {
                std::cout << Listing(nodes);
                return;
            }
        }
    }
    // What the window's main controls are called: their captions, or the
    // tooltips of icon-only ones.
    rig->window->pages().showPage(kBacklightPage);
    const auto nodes = tree();
    for (const auto& [role, row] : std::vector<std::pair<std::string, int>>{
             {"push button", text::kSaveButton}, {"push button", text::kTipNewProfile}, {"slider", text::kBrightness},
             {"radio button", text::kAssignment}, {"push button", text::kTipClose}}) {
        const std::string name = text(row).toStdString();
        EXPECT_NE(FindNode(nodes, role, name), nullptr) << role << " '" << name << "'\n" << Listing(nodes);
    }
    // The key's name is a literal, unlike the captions above, which are looked up in the current
    // language.
    EXPECT_NE(FindNode(nodes, "push button", "ESC"), nullptr) << "the keyboard picture's keys";
}

// The windows the main window opens: the assignment menu, the profile
// dialog and the macro window, each listed while it is up.
TEST_F(AccessibleTree, TheMenuTheDialogAndTheMacroWindowNameEveryControlInEachLanguage) {
    AssignmentMenu& menu = *rig->window->assignmentMenu();
    TextDialog& dialog = *rig->window->textDialog();
    MacroWindow& macros = *rig->window->macroWindow();
    SkinPage& assignment = *rig->window->pages().contentPage(kAssignmentPage);
    std::vector<AccessibleNode> listed;
    // Lists the tree once `window` is up, then `close`s it.
    auto listWhileShown = [&](auto* window, auto shownSignal, std::function<void()> close) {
        // The slot has to disconnect itself, but its connection exists only once connect() has
        // returned. The shared handle is filled in afterwards and kept alive by the slot's own
        // copy.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, shownSignal, window, [&, connection, close, window] {
            // One showing gives one listing: a connection left in place would run again when the
            // window opens for the next language.
            QObject::disconnect(*connection);
            // Queued, so that the listing runs from the event loop after the signal's handlers
            // have returned. `close` is captured by value because listWhileShown has returned by
            // then.
            QMetaObject::invokeMethod(window, [&, close, window] {
                WaitFor([&] { return window->isVisible(); });
                listed = tree();
                close();
            }, Qt::QueuedConnection);
        });
    };
    for (int language : {1, 2, 0}) {
        rig->window->SwitchLanguage(language);
        const std::string where = "language " + std::to_string(language);

        // Qt leaves popups out of the application's tree (a reader learns of
        // a menu from its popup and focus events): the menu's own interface
        // is read while it is up.
        std::vector<AccessibleNode> entries;
        // Connected before the click that opens the menu, and for one showing only: the menu opens
        // again further down for the macro window, and `entries` is gone by the next language.
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
            QMetaObject::invokeMethod(&menu, [&] {
                WaitFor([&] { return menu.isVisible(); });
                if (QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(&menu)) {
                    for (int i = 0; i < popup->childCount(); ++i) {
                        QAccessibleInterface* item = popup->child(i);
                        if (!item || item->state().invisible) continue;
                        const bool separator = item->role() == QAccessible::Separator;
                        // Any role besides separator and menu item is stored as "other", which the
                        // role check below then fails. "Press" is filled in here, not read from
                        // the interface.
                        entries.push_back({1, separator ? "separator" : item->role() == QAccessible::MenuItem ? "menu item" : "other",
                                           item->text(QAccessible::Name).toStdString(), "", separator ? "" : "Press", "", ""});
                    }
                }
                menu.close();
            }, Qt::QueuedConnection);
        }, Qt::SingleShotConnection);
        assignment.FireControlClick("Macro Button1");
        // Waits for the menu to be closed as well as read, so that the dialog's step does not
        // start with a popup still up.
        ASSERT_TRUE(WaitFor([&] { return !entries.empty() && !menu.isVisible(); }));
        for (const AccessibleNode& n : entries) {
            if (n.role == "separator") continue;
            EXPECT_EQ(n.role, "menu item") << where << ": " << n.name;
        }
        ExpectEveryControlNamed(entries, where + ", assignment menu");
        // Looks for one known entry in the current language, so a list of well-named entries from
        // some other menu would not pass.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const AccessibleNode& n) {
            return n.name == text(text::kAssignAString).toStdString();
        })) << Listing(entries);

        // Emptied before each window: the wait below takes a non-empty list as the sign that the
        // new listing was made.
        listed.clear();
        listWhileShown(&dialog, &TextDialog::pageShown, [&] { dialog.reject(); });
        rig->click("Edit");
        ASSERT_TRUE(WaitFor([&] { return !listed.empty() && !dialog.isVisible(); }));
        ExpectEveryControlNamed(listed, where + ", profile dialog");
        if (HasFailure()) std::cout << Listing(listed);

        listed.clear();
        listWhileShown(&macros, &CaptureForm::windowShown, [&] { macros.cancel(); });
        // Posted before the click, so that the event loop closes the menu once it is up. The
        // entry's action is then triggered directly, with no need for a choice in the popup.
        QTimer::singleShot(0, &menu, [&] { menu.close(); });
        assignment.FireControlClick("Macro Button1");
        menu.entryAction("MacroManagement")->trigger();
        ASSERT_TRUE(WaitFor([&] { return !listed.empty() && !macros.isVisible(); }));
        ExpectEveryControlNamed(listed, where + ", macro window");
        if (HasFailure()) {
            std::cout << Listing(listed);
            return;
        }
    }
}

// The events a reader was told of while a RecordedEvents lives. Qt sends
// them to the one handler installed in place of its bridge's.
class RecordedEvents {
public:
    // Installing a handler returns the one it replaces, which is kept for the destructor to put
    // back. Record does not pass events on, so the former handler hears nothing in between.
    RecordedEvents() { previous_ = QAccessible::installUpdateHandler(&Record); }
    ~RecordedEvents() {
        QAccessible::installUpdateHandler(previous_);
        // The list is static and outlives this object. Left filled, its entries would be counted
        // by the next RecordedEvents, and its bare pointers could match a new object at an old
        // address.
        events().clear();
    }
    // Static because the update handler is a plain function pointer and carries no object to
    // record into.
    static std::vector<std::pair<QAccessible::Event, QObject*>>& events() {
        static std::vector<std::pair<QAccessible::Event, QObject*>> list;
        return list;
    }
    // Counts exact pairs, so the same event for another object is not included.
    static int count(QAccessible::Event type, QObject* object) {
        return int(std::count(events().begin(), events().end(), std::pair{type, object}));
    }

private:
    static void Record(QAccessibleEvent* event) { events().emplace_back(event->type(), event->object()); }
    QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(AccessibleTree, ATabClickedTellsTheReaderWhichPageCameToTheFrontAndWhichWent) {
    MainPages& pages = rig->window->pages();
    // Every page is shown once and the performance page brought back to the front before recording
    // starts, so the counts below come from the click alone.
    for (int page : {kPerformancePage, kBacklightPage, kAssignmentPage}) pages.showPage(page);
    pages.showPage(kPerformancePage);
    QWidget* performance = pages.contentPage(kPerformancePage)->picture();
    QWidget* assignment = pages.contentPage(kAssignmentPage)->picture();
    QWidget* backlight = pages.contentPage(kBacklightPage)->picture();

    RecordedEvents recorded;
    rig->click(std::string(kPageTabs[kAssignmentPage]).c_str());
    ASSERT_EQ(pages.lastPage(), kAssignmentPage);
    EXPECT_EQ(recorded.count(QAccessible::ObjectShow, assignment), 1);
    EXPECT_EQ(recorded.count(QAccessible::ObjectHide, performance), 1);
    EXPECT_EQ(recorded.count(QAccessible::ObjectHide, backlight), 0) << "it was behind already";

    // The page in front clicked again: nothing changed, nothing is told.
    RecordedEvents::events().clear();
    rig->click(std::string(kPageTabs[kAssignmentPage]).c_str());
    EXPECT_EQ(recorded.count(QAccessible::ObjectShow, assignment), 0);
    EXPECT_EQ(recorded.count(QAccessible::ObjectHide, performance), 0);

    // What the reader then reads agrees: the page shown, the others not.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(assignment)->state().invisible);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(performance)->state().invisible);
}

TEST_F(AccessibleTree, PressOnApplyWritesTheProfileIntoTheKeyboard) {
    rig->model.clearRecorded();
    ASSERT_TRUE(act("push button", text(text::kSaveButton), "Press")) << lastError_;
    // The end command alone is not enough: the link must also be idle, so that the exchange is
    // over before the record is read.
    ASSERT_TRUE(WaitFor([&] { return sent(device::kEndProfileWrite) && rig->core.link.idle(); }));
    EXPECT_TRUE(sent(device::kBeginProfileWrite));
}

TEST_F(AccessibleTree, DecreaseAndIncreaseOnTheBrightnessSliderPreviewTheNewBrightness) {
    const QString slider = text(text::kBrightness);
    auto brightness = [&] { return int(rig->core.profiles.edited().settings.block.brightness); };
    // At the maximum there is no room to increase, so the slider is first taken one step down,
    // which checks Decrease too. From any lower value only Increase is exercised.
    if (brightness() == kMaxBrightness) {
        rig->model.clearRecorded();
        ASSERT_TRUE(act("slider", slider, "Decrease")) << lastError_;
        ASSERT_TRUE(WaitFor([&] { return sent(device::kEndPreview) && rig->core.link.idle(); }));
        EXPECT_EQ(brightness(), kMaxBrightness - 1);
        EXPECT_EQ(previewedBrightness(), kMaxBrightness - 1);
    }
    // Read after the possible decrease: starting from the maximum, `before` is one below it and
    // Increase must lead back to it.
    const int before = brightness();
    // Without this, the end of the preview that Decrease sent would already satisfy the wait
    // below.
    rig->model.clearRecorded();
    ASSERT_TRUE(act("slider", slider, "Increase")) << lastError_;
    ASSERT_TRUE(WaitFor([&] { return sent(device::kEndPreview) && rig->core.link.idle(); }));
    EXPECT_EQ(brightness(), before + 1);
    // The profile being edited and the bytes written to the keyboard must agree on the new value.
    EXPECT_EQ(previewedBrightness(), before + 1);
}

TEST_F(AccessibleTree, ToggleOnTheAssignmentTabShowsThePageAndToggleOnGameModeChangesTheProfile) {
    ASSERT_TRUE(act("radio button", text(text::kAssignment), "Toggle")) << lastError_;
    ASSERT_TRUE(WaitFor([&] { return rig->window->pages().lastPage() == kAssignmentPage; }));
    // The button of the opposite state is toggled, so that the value has to change: from 1 the
    // test toggles Off and expects 0, from 0 it toggles On and expects 1.
    const int before = rig->core.profiles.edited().settings.block.gameMode;
    ASSERT_TRUE(act("radio button", text(before ? text::kOff : text::kOn), "Toggle")) << lastError_;
    EXPECT_TRUE(WaitFor([&] { return rig->core.profiles.edited().settings.block.gameMode == (before ? 0 : 1); }));
}

}  // namespace
}  // namespace varkel::app
