// The real program's main window under a headless sway whose output scale
// the test sets, before the program starts and while it runs.
#pragma once

#include "sway_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_pages.h"

namespace varkel::testing {

// Brings up compositor, pointer and program in that order, and skips the test when there is no
// compositor. Derived fixtures choose the output's size and first scale; their tests call setScale
// again to change it under the running program.
class ScaledSwayWindow : public ::testing::Test {
protected:
    ScaledSwayWindow(int outputWidth, int outputHeight, int startScale)
        : sway_(outputWidth, outputHeight), startScale_(startScale) {}

    void SetUp() override {
        if (!sway_.running()) GTEST_SKIP() << "no compositor: " << sway_.error();
        ASSERT_TRUE(pointer_.ready()) << pointer_.error();
        ASSERT_TRUE(setScale(startScale_));
        ASSERT_TRUE(program_.start(/*withTrace=*/true)) << program_.error();
        ASSERT_FALSE(program_.waitForWindow(1).empty()) << program_.log();
        ASSERT_TRUE(program_.waitForKeyboard()) << program_.log();
        picture_ = program_.pageSize(app::kMainPageFile);
        ASSERT_FALSE(picture_.isEmpty());
    }

    bool setScale(int scale) {
        // Tests multiply logical positions by this to get the output pixels the pointer takes: at
        // scale 2, logical 100 is pixel 200.
        scale_ = scale;
        return sway_.swaymsg("command", "output * scale " + std::to_string(scale)).has_value();
    }
    QRect window() const {
        const std::vector<QRect> windows = program_.waitForWindow(1);
        // Empty when no window was found, so polling callers can test for it.
        return windows.empty() ? QRect() : windows.front();
    }

    // Declared before the pointer and program built on it, so it is destroyed after them.
    SwaySession sway_;
    VirtualPointer pointer_{sway_};
    SwayProgram program_{sway_};
    QSize picture_;
    int scale_ = 1;

private:
    int startScale_;
};

}  // namespace varkel::testing
