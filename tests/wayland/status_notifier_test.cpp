// The tray icon as a StatusNotifierItem, the tray of KDE Plasma, of GNOME
// with its AppIndicator extension, of waybar: the program in a sway session
// whose bus has a watcher registers its item, tells the keyboard's state in
// its tooltip and opens its window when the tray activates the item.
#include "status_notifier_watcher.h"
#include "sway_program.h"

#include <gtest/gtest.h>

#include "app/main_pages.h"
#include "app/tray_icon.h"
#include "support/qt_app.h"

namespace varkel::testing {
namespace {

TEST(StatusNotifierTray, TheItemRegistersTellsTheKeyboardStateAndActivateOpensTheWindowOnce) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << "no compositor: " << sway.error();
    PrivateSessionBus bus(sway);
    ASSERT_TRUE(bus.running()) << bus.error();
    SwayProgram program(sway);
    // "Hide": the window stays in the tray when the keyboard is found.
    ASSERT_TRUE(program.start(true, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()}, {"Hide"})) << program.error();

    ASSERT_TRUE(Eventually([&] { return !bus.watcher().registrations().isEmpty(); })) << program.log();
    const QString item = bus.watcher().registrations().front();
    ASSERT_TRUE(program.waitForKeyboard()) << program.log();
    std::optional<ItemToolTip> tip;
    const bool told = Eventually([&] {
        tip = bus.itemToolTip(item);
        return tip && (tip->title + tip->text).contains(QStringLiteral("Keyboard connected, firmware 1.10"));
    });
    ASSERT_TRUE(tip.has_value());
    EXPECT_TRUE(told) << tip->title.toStdString() << " / " << tip->text.toStdString();
    EXPECT_TRUE(tip->title.startsWith(QString::fromLatin1(app::kProgramTitle))) << tip->title.toStdString();
    EXPECT_TRUE(program.waitForWindow(0, 0).empty()) << "hidden in the tray";

    // A click on the item: the window opens, once; a second click keeps it.
    ASSERT_TRUE(bus.activateItem(item));
    EXPECT_EQ(program.waitForWindow(1).size(), 1u) << program.log();
    ASSERT_TRUE(bus.activateItem(item));
    EXPECT_EQ(program.waitForWindow(1).size(), 1u);
    EXPECT_EQ(bus.watcher().registrations().size(), 1);
}

// sway has no minimised state: the minimise button hides the window into
// the tray, from where the tray's click brings it back.
TEST(StatusNotifierTray, MinimiseOnSwayHidesTheWindowIntoTheTray) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << "no compositor: " << sway.error();
    VirtualPointer pointer(sway);
    ASSERT_TRUE(pointer.ready()) << pointer.error();
    PrivateSessionBus bus(sway);
    ASSERT_TRUE(bus.running()) << bus.error();
    SwayProgram program(sway);
    ASSERT_TRUE(program.start(true, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()})) << program.error();
    ASSERT_TRUE(Eventually([&] { return !bus.watcher().registrations().isEmpty(); })) << program.log();
    const std::vector<QRect> shown = program.waitForWindow(1);
    ASSERT_EQ(shown.size(), 1u) << program.log();
    ASSERT_TRUE(program.waitForKeyboard()) << program.log();

    const std::optional<QPoint> min = program.controlCentre(app::kMainPageFile, "Min", shown.front().topLeft());
    ASSERT_TRUE(min.has_value());
    pointer.click(min->x(), min->y());
    EXPECT_TRUE(program.waitForWindow(0).empty()) << "hidden into the tray\n" << program.log();

    ASSERT_TRUE(bus.activateItem(bus.watcher().registrations().front()));
    EXPECT_EQ(program.waitForWindow(1).size(), 1u) << program.log();
}

TEST(StatusNotifierTray, WhenTheTrayEndsTheWindowComesOutAndStaysThroughARemoval) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << "no compositor: " << sway.error();
    PrivateSessionBus bus(sway);
    ASSERT_TRUE(bus.running()) << bus.error();
    SwayProgram program(sway);
    ASSERT_TRUE(program.start(true, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()}, {"Hide"})) << program.error();
    ASSERT_TRUE(Eventually([&] { return !bus.watcher().registrations().isEmpty(); })) << program.log();
    ASSERT_TRUE(program.waitForKeyboard()) << program.log();
    ASSERT_TRUE(program.waitForWindow(0, 0).empty()) << "hidden in the tray";

    // The tray ends: nothing would open the hidden window any more.
    bus.endTray();
    EXPECT_EQ(program.waitForWindow(1).size(), 1u) << program.trace();

    // Without a tray, the keyboard's removal leaves the window open.
    program.unplugKeyboard();
    ASSERT_TRUE(Eventually([&] { return program.trace().find("keyboard removed") != std::string::npos; }))
        << program.trace();
    EXPECT_EQ(program.waitForWindow(1).size(), 1u) << program.trace();
}

}  // namespace
}  // namespace varkel::testing
