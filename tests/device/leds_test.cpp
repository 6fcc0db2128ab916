// The keyboard's description: clamps, LED codes and the live key colours
// handed to the keyboard page.
#include "support/scripted_device.h"

#include <gtest/gtest.h>

#include "device/device_link.h"
#include "device/keyboard_leds.h"
#include "support/link_rig.h"

namespace varkel::testing {
namespace {

// Runs the LED code against a ScriptedDevice whose feature reports the tests write by hand. A test
// fills keyToLed, calls describe() to load reports 16 to 19, and has ReadKeyboardDescription()
// read them before it asks for positions or colours. Colours then reach this view, which keeps the
// last set and counts the paints, so a test can tell a repaint from none. Its inFront switch
// decides whether live colours are wanted.
struct RecordingView : device::KeyLedView {
    bool wantsLiveColours() const override { return inFront; }
    void showKeyColours(const device::KeyLedColours& keys) override {
        shown = keys;
        ++paints;
    }
    bool inFront = true;
    device::KeyLedColours shown{};
    int paints = 0;
};

struct LedsTest : ::testing::Test {
    // The 300 is the link's acknowledgement timeout in milliseconds.
    LedsTest() : link(profiles, device::LinkOptions{300}), leds(link, profiles) {
        CoreApp();
        link.attach(&dev);
        link.setReady(true);
    }
    // A description of `ledRows` x `ledColumns` LEDs and `keyRows` x
    // `keyColumns` keys, with LED colours for the clamped size.
    void describe(int ledRows, int ledColumns, int keyRows, int keyColumns) {
        // The counts go into report 16 unclamped, while reports 18 and 19 get the clamped size:
        // describe(10, 40, 9, 33) announces 10 x 40 LEDs but supplies 8 * 32 * 3 = 768 colour
        // bytes.
        dev.setFeature(16, {0, 0, static_cast<uint8_t>(ledRows), static_cast<uint8_t>(ledColumns),
                            static_cast<uint8_t>(keyRows), static_cast<uint8_t>(keyColumns), 0});
        dev.setFeature(17, keyToLed);
        const int rows = std::min(ledRows, 8);
        const int columns = std::min(ledColumns, 32);
        dev.setFeature(19, std::vector<uint8_t>(static_cast<std::size_t>(rows * columns * 3), 0));
        dev.setFeature(18, std::vector<uint8_t>(static_cast<std::size_t>(std::min(keyRows, 8) * std::min(keyColumns, 32)), 7));
    }
    // Order matters: link is built from profiles, and leds from link and profiles.
    ProfileSet profiles;
    ScriptedDevice dev;
    device::DeviceLink link;
    device::KeyboardLeds leds;
    // One entry per key, 0 meaning no LED. Fill it before describe(), which passes it to the
    // device.
    std::vector<uint8_t> keyToLed = std::vector<uint8_t>(256, 0);
};

TEST_F(LedsTest, CountsAreClampedAndEveryReportAskedWithItsSize) {
    describe(10, 40, 9, 33);
    ASSERT_TRUE(leds.ReadKeyboardDescription());
    EXPECT_EQ(leds.matrix().ledRows, 8);
    EXPECT_EQ(leds.matrix().ledColumns, 32);
    EXPECT_EQ(leds.keyRows(), 8);
    EXPECT_EQ(leds.keyColumns(), 32);
    // One byte more than the data, for the report number: 768 + 1 = 769.
    EXPECT_EQ(dev.askedLengths[19], 8 * 32 * 3 + 1);
    EXPECT_EQ(dev.askedLengths[18], 8 * 32 + 1);
    EXPECT_EQ(dev.askedLengths[17], 257);
    // The last of the 8 * 32 = 256 entries holds the filler 7, so the table arrived in full.
    EXPECT_EQ(leds.keyMatrixTable()[255], 7);
}

TEST_F(LedsTest, AZeroCountOrAMissingReportFailsTheWholeRead) {
    describe(6, 18, 6, 0);
    EXPECT_FALSE(leds.ReadKeyboardDescription());
    EXPECT_EQ(leds.matrix().ledRows, 0);
    EXPECT_EQ(leds.keyMatrixTable()[0], 0xFF);
    describe(6, 18, 6, 21);
    // Comes after describe(), which would put the report back. The counts are valid this time, so
    // the missing report alone causes the failure.
    dev.features.erase(18);
    EXPECT_FALSE(leds.ReadKeyboardDescription());
    EXPECT_FALSE(leds.valid());
    describe(6, 18, 6, 21);
    // An earlier failure does not stick: a complete set of reports is read normally again.
    EXPECT_TRUE(leds.ReadKeyboardDescription());
}

TEST_F(LedsTest, LedCodes) {
    // A table entry is the LED code plus one, and a code is column * 8 + row. 0x11 gives code 16 =
    // 2 * 8 + 0, and 0x2E gives 45 = 5 * 8 + 5.
    keyToLed[0] = 0x11;  // code 0x10: row 0, column 2
    keyToLed[1] = 0xFF;  // code 0xFE: no LED
    keyToLed[2] = 0x00;  // no LED
    keyToLed[3] = 0x2E;  // code 0x2D: row 5, column 5
    keyToLed[4] = 0x99;  // code 0x98: row 0, column 19 — outside 6 x 18
    describe(6, 18, 6, 21);
    ASSERT_TRUE(leds.ReadKeyboardDescription());
    struct Case {
        int key;
        bool valid;
        int row;
        int column;
    };
    for (const Case& c : {Case{0, true, 0, 2}, Case{1, false, 0, 0}, Case{2, false, 0, 0}, Case{3, true, 5, 5},
                          Case{4, false, 0, 0}}) {
        SCOPED_TRACE(c.key);
        int row = -1;
        int column = -1;
        EXPECT_EQ(leds.KeyLedPosition(c.key, row, column), c.valid);
        // For keys without a position the zeros in the table are fillers and are not compared.
        if (c.valid) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
    }
    // Starting from -1 shows that LedPosition() writes both values even when it returns false.
    int row = -1;
    int column = -1;
    EXPECT_FALSE(leds.LedPosition(0xFE, row, column));
    EXPECT_TRUE(row >= 0 && column >= 0);  // always given
    // Takes the code itself, without the plus one: 0x88 = 136 = 17 * 8, the last of the 18
    // columns.
    EXPECT_TRUE(leds.LedPosition(0x88, row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 17);
}

TEST_F(LedsTest, RefreshPaintsLitKeysWithTheirShade) {
    keyToLed[0] = 0x11;  // row 0, column 2
    keyToLed[1] = 0x01;  // row 0, column 0: black
    describe(6, 18, 6, 21);
    ASSERT_TRUE(leds.ReadKeyboardDescription());
    std::vector<uint8_t> colours(6 * 18 * 3, 0);
    // The report holds three planes of 6 * 18 = 108 bytes, indexed by row * 18 + column.
    colours[2] = 0x10;                // red of row 0, column 2
    colours[108 + 2] = 0x20;          // green
    colours[216 + 2] = 0x30;          // blue
    dev.setFeature(19, colours);
    profiles.EditEdited([&](ProfileRecord& r) { r.settings.block.brightness = 4; });
    RecordingView view;
    leds.setView(&view);
    leds.RefreshKeyLeds(true);
    ASSERT_EQ(view.paints, 1);
    EXPECT_TRUE(view.shown[0].lit);
    // Red is in the low byte and blue in the high one: 0x30, 0x20, 0x10.
    EXPECT_EQ(view.shown[0].colour, 0x302010u);
    EXPECT_EQ(view.shown[0].shade, 140);
    // A key counts as lit because it has an LED, even when its colour is black.
    EXPECT_TRUE(view.shown[1].lit);
    EXPECT_EQ(view.shown[1].shade, 50);  // black always gets the first shade
    EXPECT_FALSE(view.shown[2].lit);
    // A failed read keeps what the page shows.
    dev.features.erase(19);
    leds.RefreshKeyLeds(true);
    EXPECT_EQ(view.paints, 1);
}

TEST(KeyShade, FollowsBrightnessWithinTheTable) {
    // Brightness is held to 1 to 4 and each step adds 30: 3 gives 50 + 2 * 30 = 110.
    const std::pair<int, int> cases[] = {{-3, 50}, {0, 50}, {1, 50}, {2, 80}, {3, 110}, {4, 140}, {9, 140}};
    for (const auto& [brightness, shade] : cases) EXPECT_EQ(device::KeyShade(brightness, 0xFFFFFF), shade) << brightness;
    EXPECT_EQ(device::KeyShade(4, 0), 50);
}

TEST_F(LedsTest, ALiveColourTickReadsOnlyForAViewThatWantsThem) {
    keyToLed[0] = 0x11;
    describe(6, 18, 6, 21);
    ASSERT_TRUE(leds.ReadKeyboardDescription());
    RecordingView view;
    view.inFront = false;
    leds.setView(&view);
    int reads = 0;
    QObject::connect(&leds, &device::KeyboardLeds::liveColoursRead, [&] { ++reads; });
    const int asked = dev.askedLengths.count(19);
    // Reading the description already asked for report 19, so without this the count of 0 below
    // could not hold.
    dev.askedLengths.clear();
    // Ticks with the view behind other windows: the keyboard is not asked.
    for (int tick = 0; tick < 5; ++tick) leds.readLiveColours();
    EXPECT_EQ(view.paints, 0);
    EXPECT_EQ(dev.askedLengths.count(19), 0u);
    EXPECT_EQ(reads, 0);
    // The same view is asked again on each tick, so no new setView() is needed.
    view.inFront = true;
    leds.readLiveColours();
    EXPECT_EQ(view.paints, 1);
    EXPECT_EQ(dev.askedLengths.count(19), 1u);
    EXPECT_EQ(reads, 1) << "the clock hears of the read";
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace varkel::testing
