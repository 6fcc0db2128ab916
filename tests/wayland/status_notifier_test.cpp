// The tray icon as a StatusNotifierItem, the tray of KDE Plasma, of GNOME
// with its AppIndicator extension, of waybar: the program in a sway session
// whose bus has a watcher registers its item, tells the keyboard's state in
// its tooltip and opens its window when the tray activates the item.
#include "status_notifier_watcher.h"
#include "sway_program.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include "app/keyboard_bus.h"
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

// The tray's profile entries as the tray draws them: the labels of the
// entries "Profile N..." in order, and the numbers (1 to 5) of those checked.
struct TrayProfiles {
    QStringList labels;
    std::vector<int> checked;
};
std::optional<TrayProfiles> ReadTrayProfiles(const PrivateSessionBus& bus, const QString& item) {
    const std::optional<std::vector<ItemMenuEntry>> menu = ReadItemMenu(bus.connection(), item);
    if (!menu) return std::nullopt;
    TrayProfiles profiles;
    for (const ItemMenuEntry& entry : *menu) {
        if (!entry.label.startsWith(QStringLiteral("Profile "))) continue;
        profiles.labels.push_back(entry.label);
        if (entry.checkable && entry.checked) profiles.checked.push_back(static_cast<int>(profiles.labels.size()));
    }
    return profiles;
}

// A script selects a profile over the session bus: the tray's menu, as a
// StatusNotifier tray reads it, checks that profile and no other.
TEST(StatusNotifierTray, TheTrayMenuFollowsAProfileAScriptSelects) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << "no compositor: " << sway.error();
    PrivateSessionBus bus(sway);
    ASSERT_TRUE(bus.running()) << bus.error();
    SwayProgram program(sway);
    // Shown: the program takes its bus name after the window's first frame.
    ASSERT_TRUE(program.start(true, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()})) << program.error();
    ASSERT_TRUE(Eventually([&] { return !bus.watcher().registrations().isEmpty(); })) << program.log();
    const QString item = bus.watcher().registrations().front();
    ASSERT_TRUE(program.waitForKeyboard()) << program.log();
    QDBusConnection client = bus.connection();
    ASSERT_TRUE(Eventually([&] { return client.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName)).value(); }))
        << program.log();

    std::optional<TrayProfiles> tray;
    ASSERT_TRUE(Eventually([&] {
        tray = ReadTrayProfiles(bus, item);
        return tray && tray->labels.size() == 5;
    })) << "the tray menu lists the five profiles";
    EXPECT_EQ(tray->checked, std::vector<int>{1}) << "the first profile is current at first";

    QDBusMessage select = QDBusMessage::createMethodCall(QString::fromLatin1(bus::kServiceName),
                                                         QString::fromLatin1(bus::kObjectPath),
                                                         QString::fromLatin1(bus::kInterface), QStringLiteral("SelectProfile"));
    select << 3;
    QDBusPendingCall answer = client.asyncCall(select);
    ASSERT_TRUE(Eventually([&] { return answer.isFinished(); }));
    ASSERT_FALSE(answer.isError()) << answer.error().message().toStdString();

    const bool followed = Eventually([&] {
        tray = ReadTrayProfiles(bus, item);
        return tray && tray->checked == std::vector<int>{3};
    });
    ASSERT_TRUE(tray.has_value());
    EXPECT_TRUE(followed) << "checked: " << ::testing::PrintToString(tray->checked);
    EXPECT_EQ(tray->labels.size(), 5);
    for (int p = 0; p < tray->labels.size(); ++p)
        EXPECT_TRUE(tray->labels[p].startsWith(QStringLiteral("Profile %1").arg(p + 1))) << tray->labels[p].toStdString();
}

}  // namespace
}  // namespace varkel::testing
