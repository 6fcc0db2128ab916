// The X server's key repeat under the program: the profile's values replace
// whatever rate the server had, fast or slow, at the connection and at
// Apply, and stay when the program ends.
#include "x11_test.h"

#include "platform/repeat/key_repeat.h"
#include "support/program_rig.h"

// Last: Xlib's macros (None, KeyPress...) would rename the program's own.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace varkel::testing {
namespace {

struct ServerRate {
    unsigned delayMs = 0;
    unsigned intervalMs = 0;
    friend bool operator==(const ServerRate&, const ServerRate&) = default;
};

std::ostream& operator<<(std::ostream& out, const ServerRate& rate) {
    return out << rate.delayMs << " ms, every " << rate.intervalMs << " ms";
}

class KeyRepeatOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (!x11Ready()) return;
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    ServerRate serverRate() const {
        ServerRate rate;
        XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &rate.delayMs, &rate.intervalMs);
        return rate;
    }
    void setServerRate(const ServerRate& rate) {
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, rate.delayMs, rate.intervalMs);
        XSync(display_, False);
    }
    static ServerRate ProfileRate(int delay, int speed) {
        return {static_cast<unsigned>(platform::RepeatDelayMs(delay)),
                static_cast<unsigned>(platform::RepeatIntervalMs(speed))};
    }

    Display* display_ = nullptr;
};

TEST_F(KeyRepeatOnX11, EveryServerRateBecomesTheProfilesAndStaysAfterTheEnd) {
    // As `xset r rate 300 62`, `300 40` and `300 20` leave it: faster than
    // the profile's fastest, and slower.
    for (const unsigned intervalMs : {16u, 25u, 50u}) {
        SCOPED_TRACE(intervalMs);
        setServerRate({300, intervalMs});
        ServerRate applied;
        {
            ProgramRig rig(true, platform::MakeKeyRepeatControl(platform::DisplaySession::X11));
            ASSERT_TRUE(rig.window->buildMainWindow());
            rig.start(false);
            ASSERT_TRUE(rig.plug());
            const ProfileRecord& current = rig.core.profiles.current();
            EXPECT_EQ(serverRate(), ProfileRate(current.repeatDelay.get(), current.repeatSpeed.get()))
                << "at the connection";

            // Another rate, then Apply.
            setServerRate({300, intervalMs});
            rig.core.profiles.EditEdited([&](ProfileRecord& r) { r.repeatSpeed.set(platform::kMaxRepeatSpeed); });
            rig.core.profiles.EditEdited([&](ProfileRecord& r) { r.repeatDelay.set(2); });
            rig.click("Apply");
            applied = ProfileRate(2, platform::kMaxRepeatSpeed);
            EXPECT_TRUE(WaitFor([&] { return serverRate() == applied; })) << "after Apply: " << serverRate();
            rig.window->exitProgram();
        }
        EXPECT_EQ(serverRate(), applied) << "after the end";
    }
}

}  // namespace
}  // namespace varkel::testing
