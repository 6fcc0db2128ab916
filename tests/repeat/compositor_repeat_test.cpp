// Key repeat kept by the compositor: a preview put back, GNOME's GSettings
// keys (memory backend) and KDE's kcminputrc with its change signal on a
// private session bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QObject>

#include <gio/gio.h>

#include <cstdlib>
#include <vector>

#include "platform/repeat/compositor_key_repeat.h"
#include "platform/repeat/gnome_repeat_setting.h"
#include "platform/repeat/kde_repeat_setting.h"
#include "support/private_session_bus.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

using namespace varkel::platform;
using varkel::testing::CoreApp;
using varkel::testing::PrivateSessionBus;
using varkel::testing::ReadText;
using varkel::testing::TempFolder;
using varkel::testing::WaitFor;

namespace {

// Stands in for a compositor and notes what is written to it. It keeps reporting 1000 ms and 10
// characters per second whatever was written, so a recorded write of that pair can be told from
// the values the tests set.
class RecordedSetting : public RepeatSetting {
public:
    // `inForce`: whether the compositor tells the values it holds (sway 1.7
    // does not, and then reads as its default).
    RecordedSetting(std::vector<RepeatValues>& writes, bool inForce = true) : writes_(writes), inForce_(inForce) {}
    std::optional<RepeatValues> read() override { return RepeatValues{1000, 10}; }
    bool readValuesInForce() const override { return inForce_; }
    bool write(const RepeatValues& values) override {
        writes_.push_back(values);
        return true;
    }

private:
    // Belongs to the test and must outlive this object, since the last write may come while the
    // control is being destroyed.
    std::vector<RepeatValues>& writes_;
    bool inForce_;
};

// The delay index counts in steps of 250 ms, so 0 is 250 and 3 is 1000; speed 31 is 30 characters
// per second. The last argument of set is true for applied values and false for a preview. Putting
// back happens when the control is destroyed, hence the inner blocks.
TEST(CompositorKeyRepeat, APreviewIsPutBackAndAnAppliedValueIsKept) {
    std::vector<RepeatValues> writes;
    {
        auto control = CompositorKeyRepeat::open(std::make_unique<RecordedSetting>(writes));
        ASSERT_TRUE(control);
        ASSERT_TRUE(control->set(0, 31, false));
        ASSERT_TRUE(control->set(0, 31, false));  // already in force: not written again
    }
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (RepeatValues{250, 30.0}));
    EXPECT_EQ(writes[1], (RepeatValues{1000, 10}));  // the preview undone

    writes.clear();
    {
        auto control = CompositorKeyRepeat::open(std::make_unique<RecordedSetting>(writes));
        ASSERT_TRUE(control->set(2, 5, true));
        ASSERT_TRUE(control->set(3, 0, false));
    }
    // The applied pair, the preview, and the applied pair again. The values read at the start are
    // no longer what a preview returns to.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes.back(), (RepeatValues{750, RepeatRate(5)})) << "a preview goes back to the applied values";
}

TEST(CompositorKeyRepeat, ValuesPreviewedThenAppliedStayAtTheEnd) {
    // The window previews the profile's values before the keyboard's
    // connection applies the same ones: they are applied all the same.
    for (const bool inForce : {true, false}) {
        std::vector<RepeatValues> writes;
        {
            auto control = CompositorKeyRepeat::open(std::make_unique<RecordedSetting>(writes, inForce));
            ASSERT_TRUE(control->set(1, 31, false));
            ASSERT_TRUE(control->set(1, 31, true));
        }
        // The second set finds its values already written and sends nothing, yet marks them as
        // applied. Without that mark the first case would end with a second write that puts back
        // 1000 ms and 10 per second.
        ASSERT_EQ(writes.size(), 1u) << inForce;
        EXPECT_EQ(writes.back(), (RepeatValues{500, 30.0}));
    }
}

TEST(CompositorKeyRepeat, WhereTheCompositorDoesNotTellItsValuesItsDefaultIsNeverWritten) {
    std::vector<RepeatValues> writes;
    {
        auto control = CompositorKeyRepeat::open(std::make_unique<RecordedSetting>(writes, false));
        // What reads as the default is written all the same: the user's
        // configuration may hold something else.
        ASSERT_TRUE(control->set(RepeatDelayFromMs(1000), RepeatSpeedFromIntervalMs(100), false));
        ASSERT_TRUE(control->set(0, 0, false));
    }
    // The two writes are the two calls to set. A third would have been 1000 ms and 10 per second,
    // which may not be what the user had configured.
    ASSERT_EQ(writes.size(), 2u) << "nothing put back at the end";
    EXPECT_EQ(writes.back(), (RepeatValues{250, RepeatRate(0)}));
}

TEST(GnomeKeyRepeat, TheTwoKeysAreSetAndPutBack) {
    // GLib chooses its default backend once per process, so this must come before the first
    // GSettings object. The memory backend keeps the test away from the desktop's real settings.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    auto setting = GnomeRepeatSetting::open();
    // Must stay ahead of g_settings_new, which aborts the process when the schema is not
    // installed.
    if (!setting) GTEST_SKIP() << "the schema " << kGnomeKeyboardSchema << " is not installed (gsettings-desktop-schemas)";
    GSettings* observer = g_settings_new(kGnomeKeyboardSchema);
    // Set before the control opens, because these are the values expected back at the end.
    g_settings_set_uint(observer, "delay", 400);
    g_settings_set_uint(observer, "repeat-interval", 40);
    {
        auto control = CompositorKeyRepeat::open(std::move(setting));
        ASSERT_TRUE(control);
        ASSERT_TRUE(control->set(3, 31, false));
        EXPECT_EQ(g_settings_get_uint(observer, "delay"), 1000u);
        // The key holds whole milliseconds between characters: 1000 / 30 is 33.3, stored as 33.
        EXPECT_EQ(g_settings_get_uint(observer, "repeat-interval"), 33u);  // 30 characters per second
    }
    EXPECT_EQ(g_settings_get_uint(observer, "delay"), 400u);
    EXPECT_EQ(g_settings_get_uint(observer, "repeat-interval"), 40u);
    g_object_unref(observer);
}

// Q_OBJECT in a .cpp file needs the moc include at the end of this file; the slot is looked up by
// name when it is connected.
class ConfigChangedListener : public QObject {
    Q_OBJECT
public:
    QList<QHash<QString, QByteArrayList>> received;
public Q_SLOTS:
    // Takes the whole message and unpacks it by hand. A message without exactly one argument is
    // not counted.
    void configChanged(const QDBusMessage& message) {
        if (message.arguments().size() == 1)
            received << qdbus_cast<QHash<QString, QByteArrayList>>(message.arguments().front());
    }
};

TEST(KdeKeyRepeat, KcminputrcKeepsItsOtherKeysAndTheChangeIsAnnounced) {
    CoreApp();
    PrivateSessionBus bus;
    if (!bus.running()) GTEST_SKIP() << bus.error().toStdString();
    // Qt D-Bus can carry these container types as arguments once they are registered, so this
    // comes before any signal is sent.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<QHash<QString, QByteArrayList>>();
    ConfigChangedListener listener;
    QDBusConnection watcher = bus.connect(QStringLiteral("kde-watcher"));
    // The empty service name accepts the signal from any sender. Connecting comes before the
    // change, as the bus does not repeat earlier signals.
    ASSERT_TRUE(watcher.connect({}, QStringLiteral("/kcminputrc"), QStringLiteral("org.kde.kconfig.notify"),
                                QStringLiteral("ConfigChanged"), &listener, SLOT(configChanged(QDBusMessage))));

    TempFolder config;
    const auto file = config / "kcminputrc";
    varkel::testing::WriteText(file,
                               "[Keyboard]\nNumLock=0\nRepeatDelay=500\nRepeatRate=20\n\n"
                               "[Mouse]\ncursorTheme=breeze_cursors\nX11LibInputXAccelProfileFlat=true\n");
    {
        auto control = CompositorKeyRepeat::open(
            std::make_unique<KdeRepeatSetting>(file, bus.connect(QStringLiteral("varkel"))));
        ASSERT_TRUE(control);
        // Applied rather than previewed, so closing the control writes nothing back and sends no
        // second signal.
        ASSERT_TRUE(control->set(0, 31, true));
    }
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("RepeatDelay=250\n"), std::string::npos) << text;
    // The rate is written with two decimals, the delay as a whole number.
    EXPECT_NE(text.find("RepeatRate=30.00\n"), std::string::npos) << text;
    for (const char* kept : {"NumLock=0\n", "[Mouse]\n", "cursorTheme=breeze_cursors\n", "X11LibInputXAccelProfileFlat=true\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from:\n" << text;
    EXPECT_EQ(text.find(" = "), std::string::npos) << "written in KDE's own form:\n" << text;

    ASSERT_TRUE(WaitFor([&] { return listener.received.size() == 1; })) << "one change, announced once";
    const QByteArrayList keys = listener.received.back().value(QStringLiteral("Keyboard"));
    EXPECT_TRUE(keys.contains("RepeatDelay"));
    EXPECT_TRUE(keys.contains("RepeatRate"));
}

}  // namespace

#include "compositor_repeat_test.moc"
