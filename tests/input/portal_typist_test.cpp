// Typing through the RemoteDesktop portal, against the portal of the tests
// on a private session bus: the session's calls, the keysyms in order, the
// restore token kept for the next start, and a refusal remembered.
#include <gtest/gtest.h>

#include <map>

#include "platform/input/portal_typist.h"
#include "support/private_session_bus.h"
#include "support/qt_app.h"
#include "test_remote_desktop_portal.h"

using namespace varkel::platform;
using varkel::testing::CoreApp;
using varkel::testing::PrivateSessionBus;
using varkel::testing::TestRemoteDesktopPortal;
using varkel::testing::WaitFor;

namespace {

using Key = TestRemoteDesktopPortal::Key;

class PortalTyping : public ::testing::Test {
protected:
    void SetUp() override {
        CoreApp();
        if (!bus.running()) GTEST_SKIP() << bus.error().toStdString();
        portal = std::make_unique<TestRemoteDesktopPortal>(bus.connect(QStringLiteral("portal")));
        ASSERT_TRUE(portal->registered());
    }

    // One start of the program: a typist with the settings kept so far.
    std::unique_ptr<PortalTypist> start() {
        std::string why;
        auto typist = PortalTypist::open(
            bus.connect(QStringLiteral("program%1").arg(++starts)),
            {[this](const char* key) { return settings[key]; },
             [this](const char* key, const std::string& value) { settings[key] = value; }},
            [this](const std::string& line) { trace.push_back(line); }, why);
        EXPECT_TRUE(typist) << why;
        return typist;
    }

    PrivateSessionBus bus;
    std::unique_ptr<TestRemoteDesktopPortal> portal;
    std::map<std::string, std::string> settings;
    std::vector<std::string> trace;
    int starts = 0;
};

TEST_F(PortalTyping, TheSessionIsStartedOnceAndTheKeysymsGoInOrder) {
    auto typist = start();
    ASSERT_TRUE(typist);
    EXPECT_EQ(typist->typeSome(U"Hé"), 2u);
    EXPECT_EQ(typist->typeSome(U"😀\n"), 2u);  // while the session still starts
    ASSERT_TRUE(WaitFor([&] { return portal->keys.size() == 8; }));
    EXPECT_EQ(portal->calls, QStringList({"CreateSession", "SelectDevices", "Start"}));
    EXPECT_EQ(portal->selectOptions.value("types").toUInt(), 1u);         // the keyboard only
    EXPECT_EQ(portal->selectOptions.value("persist_mode").toUInt(), 2u);  // until revoked
    EXPECT_FALSE(portal->selectOptions.contains("restore_token"));
    const std::vector<Key> expected{{'H', 1}, {'H', 0}, {0xE9, 1}, {0xE9, 0}, {0x0101F600, 1}, {0x0101F600, 0},
                                    {0xFF0D, 1}, {0xFF0D, 0}};
    EXPECT_EQ(portal->keys, expected);
    EXPECT_EQ(portal->questions, 1);
    EXPECT_EQ(settings[kPortalRestoreTokenKey], "token-1");

    // The running session takes the next text without another call.
    typist->typeSome(U"a");
    ASSERT_TRUE(WaitFor([&] { return portal->keys.size() == 10; }));
    EXPECT_EQ(portal->calls.size(), 3);
}

TEST_F(PortalTyping, TheNextStartRestoresTheSessionWithoutAsking) {
    {
        auto first = start();
        first->typeSome(U"x");
        ASSERT_TRUE(WaitFor([&] { return portal->keys.size() == 2; }));
    }
    auto second = start();
    second->typeSome(U"y");
    ASSERT_TRUE(WaitFor([&] { return portal->keys.size() == 4; }));
    EXPECT_EQ(portal->selectOptions.value("restore_token").toString(), QStringLiteral("token-1"));
    EXPECT_EQ(portal->questions, 1);
    EXPECT_EQ(settings[kPortalRestoreTokenKey], "token-2");  // the used token replaced
}

TEST_F(PortalTyping, ARefusalIsRememberedAndTraced) {
    portal->answer = 1;
    {
        auto typist = start();
        typist->typeSome(U"secret");
        ASSERT_TRUE(WaitFor([&] { return !settings[kPortalRefusedKey].empty(); }));
        ASSERT_FALSE(trace.empty());
        EXPECT_NE(trace.back().find("refused"), std::string::npos) << trace.back();
        EXPECT_FALSE(typist->sessionRunning());
    }
    auto next = start();
    EXPECT_EQ(next->typeSome(U"again"), 0u);
    EXPECT_NE(next->failure().find(kPortalRefusedKey), std::string::npos) << next->failure();
    // Nothing asked, nothing typed.
    EXPECT_EQ(portal->questions, 1);
    EXPECT_EQ(portal->calls.count("CreateSession"), 1);
    EXPECT_TRUE(portal->keys.empty());
}

}  // namespace
