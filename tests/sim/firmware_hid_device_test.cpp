/*
 * Puts the firmware model behind the HID device interface and checks that it behaves like a device
 * with asynchronous input: a write returns first, and its answers come later as signals, in order.
 * The fixture holds the model, the reports received and the number of removals. A test builds a
 * device on that model, calls Watch before sending anything, and then waits until the expected
 * count is reached. Changes that start in the model itself need pumpModel before the device passes
 * them on.
 */
#include "sim/firmware_hid_device.h"

#include <gtest/gtest.h>

#include "sim_test_support.h"
#include "support/qt_app.h"

namespace varkel::sim {
namespace {

using test::Command;
using varkel::testing::WaitFor;

class FirmwareHidDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { varkel::testing::CoreApp(); }

    // The slots write to the fixture's members. Devices are local to a test body, so they and
    // their connections are gone before those members are.
    void Watch(FirmwareHidDevice& device) {
        QObject::connect(&device, &hid::HidDevice::inputReport,
                         [this](const QByteArray& r) { received.push_back(r); });
        QObject::connect(&device, &hid::HidDevice::removed, [this] { ++removals; });
    }

    // The device works on this object and not on a copy: faults set after the device is built
    // still take effect.
    FirmwareModel model;
    std::vector<QByteArray> received;
    int removals = 0;
};

TEST_F(FirmwareHidDeviceTest, DescribesTheKeyboard) {
    FirmwareHidDevice device(model);
    const hid::DeviceInfo& info = device.info();
    EXPECT_EQ(info.vendorId, 0x3F1A);
    EXPECT_EQ(info.productId, 0x0B77);
    EXPECT_GE(info.release, 0x110);
    EXPECT_EQ(info.layout.usagePage, 0xFF19);
    EXPECT_EQ(info.layout.usage, 0xFF19);
    EXPECT_EQ(info.layout.inputLength, 64);
    EXPECT_EQ(info.layout.outputLength, 64);
    // The largest feature report is the colour area: 1298 bytes and the report id.
    EXPECT_EQ(info.layout.featureLength, 1299);
    EXPECT_TRUE(device.isPresent());
}

TEST_F(FirmwareHidDeviceTest, AnswersArriveLaterAndInOrder) {
    // Zero latency is tried too, since even then an answer must not arrive inside the call that
    // caused it.
    for (int latency : {0, 1}) {
        SCOPED_TRACE(latency);
        // The second round uses the same list, and leftovers would satisfy the wait too early.
        received.clear();
        FirmwareHidDevice device(model, {latency, latency});
        Watch(device);
        const uint8_t commands[] = {cmd::kBeginWrite, cmd::kGetState, cmd::kReadMemory, cmd::kEndWrite};
        for (uint8_t c : commands) ASSERT_TRUE(device.writeOutput(Command(c, 0, 10)));
        EXPECT_TRUE(received.empty()) << "no answer inside writeOutput";
        ASSERT_TRUE(WaitFor([&] { return received.size() == 4; }));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(received[i].size(), 64);
            EXPECT_EQ(uint8_t(received[i][0]), 9);
            EXPECT_EQ(uint8_t(received[i][1]), commands[i]);
        }
    }
}

TEST_F(FirmwareHidDeviceTest, ModelledLatencyHoldsAnswersBack) {
    FirmwareHidDevice device(model, {5, 5});
    Watch(device);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(device.writeOutput(Command(cmd::kGetState)));
    ASSERT_TRUE(WaitFor([&] { return !received.empty(); }));
    // The two latencies add up: 5 + 5 = 10 ms at the least.
    EXPECT_GE(clock.elapsed(), 10);
}

TEST_F(FirmwareHidDeviceTest, ADelayedAcknowledgementHoldsBackWhatFollows) {
    FirmwareFaults faults;
    // Picks the first acknowledgement of this command: skip none, then take one.
    faults.delayAcks = AckSelector{cmd::kBeginWrite, 0, 1};
    faults.ackDelayMs = 30;
    model.setFaults(faults);
    FirmwareHidDevice device(model);
    Watch(device);
    device.writeOutput(Command(cmd::kBeginWrite));
    device.writeOutput(Command(cmd::kEndWrite));
    // The second answer has no delay of its own, but must not overtake the first, which is held
    // for 30 ms.
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(uint8_t(received[0][1]), cmd::kBeginWrite);
    EXPECT_EQ(uint8_t(received[1][1]), cmd::kEndWrite);
}

TEST_F(FirmwareHidDeviceTest, WritesOnlyWholeOutputReports) {
    FirmwareHidDevice device(model);
    auto shortReport = Command(cmd::kGetState);
    // One byte short of 64. The device refuses this, although the model alone would pad a short
    // report with zeros.
    shortReport.resize(63);
    EXPECT_FALSE(device.writeOutput(shortReport));
}

TEST_F(FirmwareHidDeviceTest, FeatureReportsGoToTheModel) {
    // The last argument replaces the clock, so the model's time stays at 0.
    FirmwareHidDevice device(model, {}, SimulatedKeyboardInfo(), [] { return int64_t{0}; });
    const auto description = device.getFeature(16, 8);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->size(), 8);
    EXPECT_EQ(uint8_t(description->at(4)), 18);  // LED columns
    // The length counts the report id: 7 bytes of description need a buffer of 8.
    EXPECT_FALSE(device.getFeature(16, 7));
    // A preview map is the id and three colour planes of 6 * 18 = 108 bytes: 1 + 3 * 108 = 325.
    std::vector<uint8_t> map(325, 0x11);
    // Ids from 32 choose the map, so 35 is map 3.
    map[0] = 35;
    EXPECT_TRUE(device.setFeature(map));
    EXPECT_TRUE(model.previewOpen());
    EXPECT_EQ(model.previewImage().colours.maps[3].blue[100], 0x11);
}

TEST_F(FirmwareHidDeviceTest, UnpluggingIsSeenOnceAfterWhatCameBefore) {
    FirmwareHidDevice device(model);
    Watch(device);
    FirmwareFaults faults;
    // One report is answered, then the keyboard is gone: the second write fails, and the removal
    // is signalled after the first answer.
    faults.goAwayAfterReports = 1;
    model.setFaults(faults);
    ASSERT_TRUE(device.writeOutput(Command(cmd::kBeginWrite)));
    EXPECT_FALSE(device.writeOutput(Command(cmd::kEndWrite)));
    ASSERT_TRUE(WaitFor([&] { return removals == 1; }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(uint8_t(received[0][1]), cmd::kBeginWrite);
    EXPECT_FALSE(device.isPresent());
    EXPECT_FALSE(device.getFeature(16, 8));
    EXPECT_FALSE(device.writeOutput(Command(cmd::kGetState)));
    // Gives the model another unplugging to report. This device has already signalled its removal
    // and must not do so again.
    model.plug();
    model.unplug();
    device.pumpModel();
    // The result does not matter here. The wait gives a wrong second removal up to 200 ms to show
    // itself.
    WaitFor([&] { return device.pendingDeliveries() == 0; }, 200);
    EXPECT_EQ(removals, 1);
}

TEST_F(FirmwareHidDeviceTest, KeyboardEventsAreDeliveredWhenPumped) {
    FirmwareHidDevice device(model);
    Watch(device);
    model.changeLighting(LightingChange{1, {}, {}, {}});
    device.pumpModel();
    // Pumping only queues the events; the signals still come from the event loop.
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(uint8_t(received[0][1]), cmd::kGetState);
    EXPECT_EQ(uint8_t(received[1][1]), cmd::kDataChanged);
}

}  // namespace
}  // namespace varkel::sim
