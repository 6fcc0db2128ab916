// Recording end to end on a real X server: keys injected through XTest at
// known gaps reach the macro window through Qt's X connection, and the
// delays recorded are the server's own gaps.
#include "macro_window_fixture.h"

#include <memory>
#include <string>

#include "support/x_input.h"
#include "support/x_server.h"

namespace varkel::testing {
namespace {

// Xvfb for the whole test program, started before the Qt application
// exists so that Qt connects to it.
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override { server = UseOwnXServer(why); }
    static inline const XServer* server = nullptr;
    static inline std::string why;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

constexpr unsigned long kXkA = 0x61, kXkB = 0x62;

using RecordingUnderX11 = MacroWindowTest;

TEST_F(RecordingUnderX11, DelaysAreTheServersGapsAndTheFileHoldsThem) {
    if (!XvfbEnvironment::server) GTEST_SKIP() << "no X server: " << XvfbEnvironment::why;
    auto keys = std::make_unique<XInput>(XvfbEnvironment::server->display());
    if (!keys->connected()) GTEST_SKIP() << "the X server has no XTest";

    FunctionRecord macro = NamedMacro(u"Rec");
    writeMacros({macro});
    const auto before = ReadBytes(MacroFilePath(folder.path()));

    std::vector<ObservedKey> seen;
    FunctionRecord key = macro;
    const DialogResult result = runManager(key, [&] {
        window.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &window; }));
        keys->watch(window.winId());
        window.startRecording(-1);
        ASSERT_TRUE(window.keyCapture().installed());
        ASSERT_TRUE(keys->inject({{kXkA, true, 0}, {kXkA, false, 20}, {kXkB, true, 50}, {kXkB, false, 300}}));
        ASSERT_TRUE(WaitFor([&] { return window.eventList()->count() == 7; }));
        ASSERT_TRUE(WaitFor([&] { return (seen = keys->observed()).size() == 4; }));
        window.stopRecording();
        window.confirm();
    });
    ASSERT_EQ(result, DialogResult::Ok);
    ASSERT_EQ(seen.size(), 4u);

    // Each delay row is the gap between the server's time stamps.
    const std::vector<uint16_t> words = storedWords(0);
    ASSERT_EQ(words.size(), 7u);
    const uint16_t keysExpected[] = {0x0004, 0x4004, 0x0005, 0x4005};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(words[2 * i], keysExpected[i]) << i;
    const int planned[] = {20, 50, 300};
    for (int i = 0; i < 3; ++i) {
        const EventWord delay{words[2 * i + 1]};
        ASSERT_TRUE(delay.isDelay()) << i;
        const int gap = static_cast<int>(seen[i + 1].time - seen[i].time);
        EXPECT_NEAR(delay.delayMs(), gap, 1) << "gap " << i;
        EXPECT_GE(gap, planned[i] - 1) << "gap " << i;  // the server waited as asked (to its clock tick)
    }

    // The file: the same table with the recorded events in macro 0.
    MacroFileImage expected;
    std::memcpy(expected.bytes(), before.data(), kMacroFileSize);
    FunctionRecord& stored = expected.records[0];
    for (std::size_t i = 0; i < words.size(); ++i) stored.block.events[i].set(words[i]);
    stored.block.eventCount = 7;
    expected.checksum.set(MacroFileChecksum(expected));
    const auto after = ReadBytes(MacroFilePath(folder.path()));
    ASSERT_EQ(after.size(), kMacroFileSize);
    EXPECT_EQ(after, std::vector<uint8_t>(expected.bytes(), expected.bytes() + kMacroFileSize));
    EXPECT_EQ(0, std::memcmp(&key, &expected.records[0], sizeof key));
}

}  // namespace
}  // namespace varkel::testing
