// Typing a key's text: the characters of a UTF-16 text, and typing into
// another program's window on a private X server (skipped without Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include "support/x11_text_receiver.h"
#include "keys/text_typing.h"
#include "support/qt_app.h"
#include "support/x_server.h"

using namespace varkel;

namespace {

using varkel::testing::WaitFor;
using varkel::testing::WidgetApp;

TEST(TextTyping, SurrogatePairsAreOneCharacterAndLoneHalvesAreDropped) {
    const struct {
        std::u16string text;
        std::u32string characters;
    } cases[] = {
        {u"abc", U"abc"},
        {u"\xD83D\xDE00!", U"\U0001F600!"},
        {u"a\xD83D" u"b", U"ab"},
        {u"\xDE00" u"c\xD83D", U"c"},
        {u"", U""},
    };
    for (const auto& c : cases) EXPECT_EQ(CharactersOf(c.text), c.characters);
}

TEST(TextTyping, KeysymsStandForTheirCharacters) {
    for (char32_t c : {U'a', U'~', U'é', U'–', U'世', U'✓', U'\U0001F600', U'\n', U'\t'})
        EXPECT_EQ(platform::CharacterOfKeysym(platform::KeysymOfCharacter(c)), c) << static_cast<uint32_t>(c);
    EXPECT_EQ(platform::KeysymOfCharacter(U'\x07'), 0u);
    EXPECT_EQ(platform::KeysymOfCharacter(0xD800), 0u);
}

TEST(TextTyping, WithoutAnX11DisplayNothingIsTypedAndTheTraceSaysWhy) {
    WidgetApp();
    QStringList lines;
    TextTyper typer(nullptr, QStringLiteral("a Wayland session lets no program type into another"),
                    [&](const QString& line) { lines << line; });
    typer.typeText(u"hello");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains(QLatin1String("Wayland")));
    EXPECT_FALSE(typer.busy());
}

class XTestTyping : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetApp();
        if (!server.running()) GTEST_SKIP() << server.error();
    }
    varkel::testing::XServer server{640, 480};
};

TEST_F(XTestTyping, AnyUnicodeTextArrivesInOrderAndTheLayoutIsPutBack) {
    QStringList trace;
    auto typist = platform::XTestTypist::open(server.display().c_str());
    ASSERT_NE(typist, nullptr);
    TextTyper typer(std::move(typist), {}, [&](const QString& line) { trace << line; });

    // No window has the focus yet: nothing is typed, and the trace says so.
    typer.typeText(u"lost");
    EXPECT_EQ(trace.size(), 1);

    const std::vector<KeySym> before = varkel::testing::KeyboardMapping(server.display());
    varkel::testing::X11TextReceiver receiver(server.display());
    ASSERT_TRUE(receiver.ready());
    const std::u16string text = u"Héllo, wörld – 世界 ✓ \xD83D\xDE00";
    const std::u32string expected = U"Héllo, wörld – 世界 ✓ \U0001F600";

    typer.typeText(text);
    ASSERT_TRUE(WaitFor([&] { return receiver.received().size() >= expected.size(); }));
    EXPECT_EQ(receiver.received(), expected);

    // Again, this time with Shift held by the user: the text is the same,
    // and Shift is still held afterwards.
    receiver.clear();
    Display* user = XOpenDisplay(server.display().c_str());
    ASSERT_NE(user, nullptr);
    const KeyCode shift = XKeysymToKeycode(user, XK_Shift_L);
    XTestFakeKeyEvent(user, shift, True, CurrentTime);
    XSync(user, False);
    typer.typeText(text);
    ASSERT_TRUE(WaitFor([&] { return receiver.received().size() >= expected.size(); }));
    EXPECT_EQ(receiver.received(), expected);
    char keys[32] = {};
    XQueryKeymap(user, keys);
    EXPECT_TRUE(keys[shift / 8] & (1 << (shift % 8)));
    XTestFakeKeyEvent(user, shift, False, CurrentTime);
    XSync(user, False);
    XCloseDisplay(user);

    EXPECT_TRUE(WaitFor([&] { return !typer.x11()->mappingBound(); }));
    EXPECT_EQ(varkel::testing::KeyboardMapping(server.display()), before);
    EXPECT_EQ(trace.size(), 1);
}

TEST_F(XTestTyping, TextsNeedingMoreSpareKeysThanThereAreArriveWhole) {
    auto typist = platform::XTestTypist::open(server.display().c_str());
    ASSERT_NE(typist, nullptr);
    const std::size_t slots = 2 * typist->spareKeycodes();
    ASSERT_GT(slots, 0u);
    // This receiver looks its keys up with Xlib, which takes a new mapping
    // as soon as the notice is read, ahead of keys still queued; on a loaded
    // test machine it can fall further behind than a desktop program does.
    typist->reuseDelay = std::chrono::milliseconds(400);
    TextTyper typer(std::move(typist), {}, {});
    const std::vector<KeySym> before = varkel::testing::KeyboardMapping(server.display());
    varkel::testing::X11TextReceiver receiver(server.display());
    ASSERT_TRUE(receiver.ready());

    // Three times as many different off-layout characters as slots, each
    // twice, so some come back after their slot was given to another.
    std::u16string text;
    std::u32string expected;
    for (std::size_t i = 0; i < 3 * slots; ++i) {
        const char16_t c = static_cast<char16_t>(0x4E00 + i);
        text += {c, u'a', static_cast<char16_t>(0x4E00 + (i * 7) % (3 * slots))};
        expected += {c, U'a', static_cast<char32_t>(0x4E00 + (i * 7) % (3 * slots))};
    }
    QSignalSpy finished(&typer, &TextTyper::typingFinished);
    typer.typeText(text);
    ASSERT_TRUE(WaitFor([&] { return receiver.received().size() >= expected.size(); }, 20000));
    EXPECT_EQ(receiver.received(), expected);
    EXPECT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return varkel::testing::KeyboardMapping(server.display()) == before; }));
}

}  // namespace
