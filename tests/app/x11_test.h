// Tests on an X server of the test program's own (Xvfb), with real pointer
// and key events made through XTest; skipped where no server can be started.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPoint>

#include <memory>
#include <string>

#include "support/qt_app.h"
#include "support/x_input.h"
#include "support/x_server.h"

namespace varkel::testing {

class X11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        server_ = UseOwnXServer(why);
        why_ = why;
        if (server_) WidgetApp();
    }

    void SetUp() override {
        if (!server_) GTEST_SKIP() << "no X server: " << why_;
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        input_ = std::make_unique<XInput>();
        ASSERT_TRUE(input_->connected());
    }
    // For a fixture's own SetUp after this one's: false when the test
    // must not go on.
    bool x11Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // Moves the pointer there and clicks the left button.
    void clickAt(QPoint global) { input_->click(global.x(), global.y()); }
    void pressEscape() { input_->pressKey(KeysymOf("Escape")); }

    inline static const XServer* server_ = nullptr;
    inline static std::string why_;
    std::unique_ptr<XInput> input_;
};

}  // namespace varkel::testing
