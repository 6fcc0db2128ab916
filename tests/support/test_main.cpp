// Test entry point: interface tests run on Qt's offscreen platform, and the
// tests find the built program folder without any setup by the caller.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VARKEL_PROGRAM_DIR", VARKEL_TEST_PROGRAM_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
