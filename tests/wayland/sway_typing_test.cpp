// Typing and key repeat through a real compositor: a headless sway of the
// test's own, a window of the test that records what it receives, and a
// keyboard of the test that gives the seat its layout first.
#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>
#include <filesystem>

#include "keys/text_typing.h"
#include "platform/input/virtual_keyboard_typist.h"
#include "platform/repeat/compositor_key_repeat.h"
#include "platform/repeat/sway_repeat_setting.h"
#include "support/qt_app.h"
#include "support/sway_session.h"
#include "support/temp_folder.h"
#include "support/test_keyboard.h"
#include "focused_receiver.h"

namespace varkel::testing {
namespace {

TEST(SwayTyping, ATextArrivesWholeTwiceAndTheSeatKeymapIsPutBack) {
    WidgetApp();
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << sway.error();
    FocusedReceiver receiver(sway);
    ASSERT_TRUE(receiver.ready()) << receiver.keyboard.error();
    const std::string before = receiver.lastKeymap();
    ASSERT_FALSE(before.empty());

    std::string why;
    auto typist = platform::VirtualKeyboardTypist::open(why, sway.socketPath().c_str());
    ASSERT_TRUE(typist) << why;
    EXPECT_FALSE(typist->seatKeymap().empty());
    QStringList trace;
    TextTyper typer(std::move(typist), {}, [&](const QString& line) { trace << line; });
    const std::u16string text = u"Héllo, wörld – 世界 ✓ 😀";
    typer.typeText(text);
    typer.typeText(text);
    const std::string utf8 = QString::fromStdU16String(text).toStdString();
    EXPECT_TRUE(WaitFor([&] { return receiver.text() == "q" + utf8 + utf8; })) << receiver.text();
    EXPECT_TRUE(trace.isEmpty()) << trace.join(QLatin1Char('\n')).toStdString();

    // The keymap is put back, and programs end with the one they had.
    EXPECT_TRUE(WaitFor([&] { return !typer.typist()->mappingBound(); }));
    EXPECT_TRUE(WaitFor([&] { return receiver.lastKeymap() == before; }));
    // The seat's own keyboard still types with its layout.
    receiver.keyboard.tap(kKeyQ, 2);
    EXPECT_TRUE(WaitFor([&] { return receiver.text() == "q" + utf8 + utf8 + "q"; })) << receiver.text();
}

// sway 1.7 does not list the repeat values in get_inputs: the test reads
// what the focused program receives (wl_keyboard.repeat_info).
TEST(SwayRepeat, AppliedValuesReachThePrograms) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << sway.error();
    FocusedReceiver receiver(sway);
    ASSERT_TRUE(receiver.ready()) << receiver.keyboard.error();
    const auto repeat = [&] { return ReadText(receiver.folder / "repeat"); };
    const std::string rate = std::to_string(std::lround(platform::RepeatRate(20)));
    {
        auto control = platform::CompositorKeyRepeat::open(std::make_unique<platform::SwayRepeatSetting>(sway.ipcSocket()));
        ASSERT_TRUE(control);
        ASSERT_TRUE(control->set(1, 20, true));
        EXPECT_TRUE(WaitFor([&] { return repeat() == rate + " 500"; })) << repeat();
        // A preview, then the control ends: the applied values come back.
        ASSERT_TRUE(control->set(3, 20, false));
        EXPECT_TRUE(WaitFor([&] { return repeat() == rate + " 1000"; })) << repeat();
    }
    EXPECT_TRUE(WaitFor([&] { return repeat() == rate + " 500"; })) << repeat();
}

// The app id of the window with the keyboard focus, from sway's tree.
std::string FocusedAppId(const SwaySession& sway) {
    const auto tree = sway.swaymsg("get_tree");
    if (!tree) return {};
    std::function<std::string(const nlohmann::json&)> find = [&](const nlohmann::json& node) -> std::string {
        if (node.value("focused", false) && node.contains("app_id") && node["app_id"].is_string())
            return node["app_id"].get<std::string>();
        for (const char* children : {"nodes", "floating_nodes"})
            if (node.contains(children))
                for (const auto& child : node[children])
                    if (std::string id = find(child); !id.empty()) return id;
        return {};
    };
    return find(nlohmann::json::parse(*tree, nullptr, false));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// With no keyboard on the seat, the typist's own is the first: programs
// take it up once the seat announces it, which the first text must not
// outrun.
TEST(SwayTyping, TheFirstTextTypesOnASeatWithNoOtherKeyboard) {
    WidgetApp();
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << sway.error();
    const std::filesystem::path folder = sway.homeFolder() + "/receiver";
    std::filesystem::create_directories(folder);
    sway.handOver(folder.string());
    SessionProgram receiver = sway.start({VARKEL_TEXT_RECEIVER, folder.string()}, {}, sway.homeFolder() + "/receiver.log");
    ASSERT_TRUE(WaitFor([&] { return FocusedAppId(sway) == "text-receiver"; }));
    ASSERT_FALSE(std::filesystem::exists(folder / "keymap-first")) << "the seat has no keyboard yet";

    std::string why;
    auto typist = platform::VirtualKeyboardTypist::open(why, sway.socketPath().c_str());
    ASSERT_TRUE(typist) << why;
    // The program opens its typist at the start, well before the first
    // press: meanwhile the window takes up the new keyboard.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder / "keymap-first"); }))
        << "the seat got no keyboard when the typist opened";
    TextTyper typer(std::move(typist), {}, {});
    typer.typeText(u"héllo");
    EXPECT_TRUE(WaitFor([&] { return ReadText(folder / "text") == "héllo"; })) << ReadText(folder / "text");
}

TEST(SwayRecording, KeysAreRecordedWithTheirOwnGapsAndOnlyFromTheProgramsWindow) {
    SwaySession sway;
    if (!sway.running()) GTEST_SKIP() << sway.error();
    FocusedReceiver receiver(sway);
    ASSERT_TRUE(receiver.ready()) << receiver.keyboard.error();
    const std::string file = sway.homeFolder() + "/recorded";
    SessionProgram probe = sway.start({VARKEL_KEY_CAPTURE_PROBE, file}, {}, sway.homeFolder() + "/probe.log");
    ASSERT_TRUE(WaitFor([&] { return FocusedAppId(sway) == "key-capture-probe"; }, 10000)) << FocusedAppId(sway);

    // A, B and C at known gaps, in the compositor's milliseconds.
    TestKeyboard& keys = receiver.keyboard;
    keys.key(30, true, 10000);
    keys.key(30, false, 10037);
    keys.key(48, true, 10160);
    keys.key(48, false, 10162);
    keys.key(46, true, 12000);
    keys.key(46, false, 12004);
    ASSERT_TRUE(WaitFor([&] { return Lines(ReadText(file)).size() == 6; })) << ReadText(file);
    const std::vector<std::string> expected{"A down 0", "A up 37", "B down 123", "B up 2", "C down 1838", "C up 4"};
    EXPECT_EQ(Lines(ReadText(file)), expected);

    // Keys typed into the other program are never seen.
    ASSERT_TRUE(sway.swaymsg("command", "[app_id=\"text-receiver\"] focus"));
    ASSERT_TRUE(WaitFor([&] { return FocusedAppId(sway) == "text-receiver"; }));
    keys.tap(32, 13000);
    ASSERT_TRUE(WaitFor([&] { return receiver.text() == "qd"; })) << receiver.text();
    EXPECT_EQ(Lines(ReadText(file)), expected);
}

}  // namespace
}  // namespace varkel::testing
