// Test entry point: interface tests run on Qt's offscreen platform, on a
// screen of a common desktop's size (the platform's own 800x600 screen is
// smaller than the main window, which would then be drawn scaled down), and
// the tests find the built program folder without any setup by the caller.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VARKEL_TEST_OFFSCREEN_SCREEN, 0);
    setenv("VARKEL_PROGRAM_DIR", VARKEL_TEST_PROGRAM_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
