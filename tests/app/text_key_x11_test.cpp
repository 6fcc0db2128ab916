// The type-text key of a programmable key, pressed on the simulated
// keyboard, types the slot's text into another program's focused window on
// an X server of the test's own (skipped when Xvfb cannot be started).
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "keys/assign_function.h"
#include "keys/text_typing.h"
#include "support/x11_text_receiver.h"
#include "support/x_server.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

TEST(TextKeyX11, TypesTheSlotsTextEachTimeAndPutsTheLayoutBack) {
    std::string why;
    const testing::XServer* server = testing::UseOwnXServer(why);
    if (!server) GTEST_SKIP() << "no X server: " << why;
    testing::ProgramRig rig;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start(false);
    ASSERT_TRUE(rig.plug());

    // P2 types the text, as the menu and its dialog store it, then Apply.
    const std::u16string text = u"Héllo, wörld – 世界 ✓ \xD83D\xDE00";
    AssignmentDialogs dialogs;
    dialogs.runTextDialog = [&](const TextDialogRequest&, std::u16string& answer) {
        answer = text;
        return true;
    };
    bool assigned = false;
    rig.core.profiles.EditEdited([&](ProfileRecord& record) {
        assigned = assignFunction(record, *findFunctionEntry("AssignString"), 1, rig.core.texts, dialogs);
    });
    ASSERT_TRUE(assigned);
    rig.click("Apply");
    ASSERT_TRUE(WaitFor([&] { return rig.model.image().slots[1].block.events[0].get() == 0x30C1; }));

    const std::vector<KeySym> before = testing::KeyboardMapping(server->display());
    testing::X11TextReceiver receiver(server->display());
    ASSERT_TRUE(receiver.ready());
    const std::u32string expected = U"Héllo, wörld – 世界 ✓ \U0001F600";
    for (int press = 1; press <= 2; ++press) {
        rig.model.pressKey(1);
        rig.backend->pump();
        ASSERT_TRUE(WaitFor([&] { return receiver.received().size() >= press * expected.size(); })) << press;
    }
    EXPECT_EQ(receiver.received(), expected + expected);
    EXPECT_TRUE(WaitFor([&] { return !rig.core.keyActions.textTyper()->x11()->mappingBound(); }));
    EXPECT_EQ(testing::KeyboardMapping(server->display()), before);
}

}  // namespace
}  // namespace varkel::app
