// Commands, feature reports, chunked memory access and the input report
// filter, against a device whose answers each test writes.
#include "support/scripted_device.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "device/device_link.h"
#include "device/report_trace.h"
#include "support/link_rig.h"

namespace varkel::testing {
namespace {

using device::CommandResult;
using device::DeviceLink;

// The link works against a scripted device, with 300 ms as its command time-out. Attaching the
// device and setting the link ready both come before any test body, because a link that is not
// ready drops input reports, as the filter test below shows.
struct LinkTest : ::testing::Test {
    LinkTest() : link(profiles, device::LinkOptions{300}) {
        CoreApp();
        link.attach(&dev);
        link.setReady(true);
    }
    // The order of these members matters: the link is built from the profiles, and being declared
    // last it is destroyed first, while the profiles and the device it is attached to still exist.
    ProfileSet profiles;
    ScriptedDevice dev;
    DeviceLink link;
};

TEST_F(LinkTest, CommandIsFramedAndCappedAt59Bytes) {
    std::vector<uint8_t> data(80);
    // Each byte holds its position plus one, so a byte in the report tells which input byte it
    // came from.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(link.SendCommand(device::kWriteMemory, 0x0A5B, 80, data), CommandResult::Acked);
    ASSERT_EQ(dev.written.size(), 1u);
    const auto& r = dev.written[0];
    // Five header bytes (report id, command, address low, address high, count) leave 64 - 5 = 59
    // for data. The last data byte therefore sits at index 5 + 58 = 63 and holds 59.
    ASSERT_EQ(r.size(), 64u);
    EXPECT_EQ(r[0], 9);
    EXPECT_EQ(r[1], 0x05);
    EXPECT_EQ(r[2], 0x5B);
    EXPECT_EQ(r[3], 0x0A);
    EXPECT_EQ(r[4], 59);
    EXPECT_EQ(r[5], 1);
    EXPECT_EQ(r[63], 59);  // the 59th byte, nothing of the rest
    EXPECT_FALSE(link.commandInFlight());
}

TEST_F(LinkTest, WriteDeviceMemorySplitsInto59ByteChunksAndZeroBytesSendNothing) {
    std::vector<uint8_t> block(256, 0xAB);
    EXPECT_EQ(link.WriteDeviceMemory(0x900, 256, block.data(), device::kWriteSlotMemory), CommandResult::Acked);
    std::vector<std::pair<int, int>> chunks;
    // The address is put together again from its low and high byte. 256 bytes make four chunks of
    // 59 and one of 20, so the last starts at 0x900 + 236 = 0x9EC.
    for (const auto& r : dev.written) chunks.emplace_back(r[2] | (r[3] << 8), r[4]);
    EXPECT_EQ(chunks, (std::vector<std::pair<int, int>>{{0x900, 59}, {0x93B, 59}, {0x976, 59}, {0x9B1, 59}, {0x9EC, 20}}));
    dev.written.clear();
    // A count of zero succeeds without a report, so a caller need not test for an empty block
    // first.
    EXPECT_EQ(link.WriteDeviceMemory(0x000, 0, block.data(), device::kWriteMemory), CommandResult::Acked);
    EXPECT_TRUE(dev.written.empty());
}

TEST_F(LinkTest, UnansweredCommandTimesOutAndOtherCodesDoNotEndTheWait) {
    // From here on the device answers only with what the test sends itself.
    dev.autoAck = false;
    // A 0x03 answer while 0x05 waits is not its acknowledgement.
    QTimer::singleShot(10, &dev, [this] { dev.send({0x03, 0x00, 0x00, 0x01, 0x42}); });
    QElapsedTimer clock;
    clock.start();
    // The timer above can fire only because SendCommand handles events while it waits. The wrong
    // answer arrives after about 10 ms, and the command must still run to its full time-out.
    EXPECT_EQ(link.SendCommand(device::kWriteMemory, 0, 1, std::vector<uint8_t>{1}), CommandResult::TimedOut);
    // The bound lies 5 ms under the 300 ms time-out, to leave room for timer rounding.
    EXPECT_GE(clock.elapsed(), 295);
    EXPECT_FALSE(link.commandInFlight());
}

TEST_F(LinkTest, AnyReportWithTheSameCodeAcknowledges) {
    dev.autoAck = false;
    // An unrelated event that happens to carry the code in flight.
    QTimer::singleShot(0, &dev, [this] { dev.send({0x72}); });
    QSignalSpy changed(&link, &DeviceLink::deviceDataChanged);
    // One report does both jobs here: it ends the wait as the acknowledgement and is still handled
    // as an event, so the signal is emitted once as well.
    EXPECT_EQ(link.SendCommand(0x72), CommandResult::Acked);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LinkTest, RemovalEndsTheWaitAtOnce) {
    dev.autoAck = false;
    QTimer::singleShot(0, &dev, [this] { dev.unplug(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(link.SendCommand(device::kGetState), CommandResult::Removed);
    // Anything under 250 ms shows that the removal ended the wait and not the 300 ms time-out.
    EXPECT_LT(clock.elapsed(), 250);
    dev.written.clear();
    EXPECT_EQ(link.SendCommand(device::kGetState), CommandResult::Removed);  // not present: nothing written
    EXPECT_TRUE(dev.written.empty());
}

TEST_F(LinkTest, TerminatingEndsTheWait) {
    dev.autoAck = false;
    QTimer::singleShot(0, &dev, [this] { link.setTerminating(); });
    QElapsedTimer clock;
    clock.start();
    // Shutting down has a result of its own, so callers can tell it from a removal or a time-out.
    EXPECT_EQ(link.SendCommand(device::kGetState), CommandResult::Terminating);
    EXPECT_LT(clock.elapsed(), 250);
}

TEST_F(LinkTest, TheAnswersStatusByteDecidesBetweenAckedAndRefused) {
    dev.autoAck = false;
    // Answers that carry data have no status byte: their byte 1 is data.
    const struct {
        uint8_t command;
        // For the write, begin and commit commands this is the status: 0 is accepted, and 1 or
        // 0x7F is refused. For the two reading commands the same position is data, so 0x42 or 0x3B
        // there is no refusal.
        uint8_t byte1;
        CommandResult result;
    } cases[] = {
        {device::kWriteMemory, 0, CommandResult::Acked},        {device::kWriteMemory, 1, CommandResult::Refused},
        {device::kBeginProfileWrite, 0x7F, CommandResult::Refused}, {device::kCommitPreview, 0, CommandResult::Acked},
        {device::kGetState, 0x42, CommandResult::Acked},          {device::kReadMemory, 0x3B, CommandResult::Acked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Capturing the loop's case by reference works because SendCommand handles the timer event
        // during its own wait, before the iteration ends.
        QTimer::singleShot(0, &dev, [&] { dev.send({c.command, c.byte1}); });
        EXPECT_EQ(link.SendCommand(c.command), c.result);
    }
    // A refused chunk ends a memory write there.
    dev.written.clear();
    // Just one answer is prepared. 166 bytes would need three chunks (59, 59 and 48), so a write
    // that went on after the refusal would show more than one report and end in a time-out.
    QTimer::singleShot(0, &dev, [&] { dev.send({device::kWriteMemory, 1}); });
    std::vector<uint8_t> bytes(166, 0);
    EXPECT_EQ(link.WriteDeviceMemory(0, 166, bytes.data(), device::kWriteMemory), CommandResult::Refused);
    EXPECT_EQ(dev.written.size(), 1u);
}

TEST_F(LinkTest, ACommandAskedForWhileOneWaitsIsRefusedAsBusy) {
    // Only where assertions are off: with them on, this is the assertion.
#ifndef QT_NO_DEBUG
    GTEST_SKIP() << "a nested command stops a debug build";
#endif
    dev.autoAck = false;
    CommandResult nested = CommandResult::Acked;
    // The nested command is asked for first and the outer one answered afterwards, so the outer
    // command is certainly still waiting when the second call is made.
    QTimer::singleShot(0, &dev, [&] {
        nested = link.SendCommand(device::kFactoryReset);
        dev.send({device::kGetState});
    });
    EXPECT_EQ(link.SendCommand(device::kGetState), CommandResult::Acked);
    EXPECT_EQ(nested, CommandResult::Busy);
    ASSERT_EQ(dev.written.size(), 1u);  // the nested one never reached the wire
}

TEST_F(LinkTest, JobsRunOneAtATimeInOrderAndAJobsOwnSequencesRunInsideIt) {
    std::vector<std::string> order;
    dev.autoAck = false;
    // With nothing running, the job starts inside this call. The two jobs asked for from the event
    // are queued, the one marked Next ahead of the other although it was asked for later.
    link.runJob([&] {
        order.push_back("first starts");
        QTimer::singleShot(0, &dev, [&] {
            // Asked for from an event inside the first job's wait.
            link.runJob([&] { order.push_back("queued last"); });
            link.runJob([&] { order.push_back("queued next"); }, device::JobOrder::Next);
            dev.send({device::kGetState});
        });
        link.SendCommand(device::kGetState);
        // This call comes from the job's own code and not from an event inside a wait, so it runs
        // on the spot. Queued instead, a sequence made of smaller ones would be torn apart by
        // other jobs.
        link.runJob([&] { order.push_back("part of first"); });
        order.push_back("first ends");
    });
    EXPECT_TRUE(link.jobRunning() == false);
    // The queued jobs run from the event loop, so the test has to let events through until all
    // five entries are there.
    ASSERT_TRUE(WaitFor([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first starts", "part of first", "first ends", "queued next",
                                               "queued last"}));
    EXPECT_TRUE(link.idle());
}

TEST_F(LinkTest, APauseLetsEventsThroughAndEndsEarlyWhenTheKeyboardGoes) {
    bool handled = false;
    QTimer::singleShot(0, &dev, [&] { handled = true; });
    // True means the pause ran its full time; false, as further down, means the device went away
    // during it.
    EXPECT_TRUE(link.pause(20));
    EXPECT_TRUE(handled);
    QTimer::singleShot(0, &dev, [&] { dev.unplug(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(link.pause(5000));
    // The bound is far below the 5000 ms asked for, so the pause cannot have run to its end.
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(LinkTest, FeatureReportMustComeBackWithItsId) {
    dev.setFeature(16, {1, 2, 3, 4, 5, 6, 7});
    uint8_t out[7] = {};
    EXPECT_TRUE(link.GetFeatureReport(16, out, 7));
    EXPECT_EQ(out[6], 7);
    // The caller asks for 7 data bytes, and the device is asked for 8 because the report id comes
    // first.
    EXPECT_EQ(dev.askedLengths[16], 8);
    // The escape ends before the x, which is no hex digit, so byte 0 is 0x15 = 21 where 20 was
    // asked for.
    dev.features[20] = QByteArray("\x15xyz", 4);  // another id in byte 0
    uint8_t untouched[3] = {9, 9, 9};
    EXPECT_FALSE(link.GetFeatureReport(20, untouched, 3));
    // A failed read leaves the caller's buffer as it was.
    EXPECT_EQ(untouched[0], 9);
    // A length of zero and a missing buffer are both turned down with false.
    EXPECT_FALSE(link.GetFeatureReport(16, out, 0));
    EXPECT_FALSE(link.SetFeatureReport(32, nullptr, 324));
}

// Where a 0x03 answer lands in the device image.
struct ChunkCase {
    int address;
    int count;
    int areaOffset;  // offset in the image's bytes, -1: dropped
    int stored;
};

TEST_F(LinkTest, ReadMemoryAnswersLandInTheirAreaOrAreDropped) {
    // Settings take 166 bytes from 0x000, colours 1298 from 0x100 and slots 1024 from 0x900. For
    // example, 0x5F0 + 34 = 0x612 is exactly the end of the colours, and 0xCC5 + 59 = 0xD00 the
    // end of the slots. A chunk reaching past its area is dropped whole, not cut short.
    const ChunkCase cases[] = {
        {0x000, 200, 0, 59},                      // count capped at 59
        {0x0A0, 10, -1, 0},                       // reaches past the settings area
        {0x5F0, 34, 166 + 0x4F0, 34},             // ends exactly at 0x612
        {0x5F0, 35, -1, 0},                       // one byte too far
        {0xCC5, 59, 166 + 1298 + 0x3C5, 59},      // the last slot chunk
        {0x700, 4, -1, 0},                        // between areas
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.address);
        // Starting from an empty image makes the number of 0x5A bytes equal to the number of bytes
        // stored.
        profiles.imageForReads() = DeviceImage{};
        std::vector<uint8_t> payload = {0x03, static_cast<uint8_t>(c.address), static_cast<uint8_t>(c.address >> 8),
                                        static_cast<uint8_t>(c.count)};
        // The answer is filled to 63 bytes, which with the report id gives the full 64. In the
        // first case the count byte says 200, yet no more than 59 data bytes follow the header.
        payload.resize(63, 0x5A);
        dev.send(payload);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&profiles.image());
        const int changed = static_cast<int>(std::count(bytes, bytes + sizeof(DeviceImage), 0x5A));
        EXPECT_EQ(changed, c.stored);
        // The count above and these two ends together pin the stored bytes to their place in the
        // image.
        if (c.areaOffset >= 0) {
            EXPECT_EQ(bytes[c.areaOffset], 0x5A);
            EXPECT_EQ(bytes[c.areaOffset + c.stored - 1], 0x5A);
        }
    }
}

TEST_F(LinkTest, FilterDropsReportsOfAnotherShapeOrSource) {
    const std::vector<uint8_t> chunk = {0x03, 0x00, 0x00, 0x01, 0x77};
    struct Case {
        const char* what;
        std::function<void()> send;
    };
    ScriptedDevice other;
    // The second device is wired straight to the link's handler, so its well-formed report can be
    // dropped only by looking at who sent it.
    QObject::connect(&other, &hid::HidDevice::inputReport, &link, &DeviceLink::handleInputReport);
    const Case cases[] = {
        {"64 bytes after the id", [&] { dev.send(chunk, 65); }},
        {"62 bytes after the id", [&] { dev.send(chunk, 63); }},
        {"report id 8", [&] { dev.send(chunk, 64, 8); }},
        {"another device", [&] { other.send(chunk); }},
        {"not ready", [&] { link.setReady(false); dev.send(chunk); link.setReady(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profiles.imageForReads() = DeviceImage{};
        c.send();
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&profiles.image())[0], 0);
    }
    // The same chunk in its normal shape is stored, which shows that each case above was dropped
    // for the one thing it changed.
    dev.send(chunk);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&profiles.image())[0], 0x77);
}

TEST_F(LinkTest, StateReportUpdatesTheImageOnlyAndTellsOnlyWhenTheCurrentProfileIsEdited) {
    QSignalSpy lighting(&link, &DeviceLink::lightingReported);
    std::vector<uint8_t> reportedBefore;
    // The signal carries the image as it was before the report. The first 32 bytes are copied
    // because the reference need not outlive the call.
    QObject::connect(&link, &DeviceLink::stateReported, &link, [&](const DeviceImage& before) {
        reportedBefore.assign(reinterpret_cast<const uint8_t*>(&before), reinterpret_cast<const uint8_t*>(&before) + 32);
    });
    ASSERT_EQ(profiles.currentProfile(), 0);
    // The current profile stays 0 while profile 1 is the one being edited, so the report concerns
    // a profile that is not on screen.
    ASSERT_TRUE(profiles.ShowProfile(1));
    // The code is followed by 32 bytes, which land on settings bytes 0 to 31. Byte 32 is the first
    // one the report must leave alone.
    std::vector<uint8_t> payload(33);
    payload[0] = 0x01;
    for (int i = 1; i <= 32; ++i) payload[i] = static_cast<uint8_t>(0xA0 + i);
    const DeviceImage imageBefore = profiles.image();
    const ProfileSet recordsBefore = profiles;
    dev.send(payload);
    EXPECT_EQ(reportedBefore, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&imageBefore),
                                                   reinterpret_cast<const uint8_t*>(&imageBefore) + 32));
    EXPECT_EQ(profiles.image().settings.block.gameMode, 0xA1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&profiles.image().settings)[31], 0xA0 + 32);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&profiles.image().settings)[32],
              reinterpret_cast<const uint8_t*>(&imageBefore.settings)[32]);  // byte 32 untouched
    // The records are the sync's to change.
    for (int p = 0; p < kProfileCount; ++p) {
        EXPECT_EQ(std::memcmp(&recordsBefore.profile(p), &profiles.profile(p), sizeof(ProfileRecord)), 0) << p;
        EXPECT_EQ(std::memcmp(&recordsBefore.stored(p), &profiles.stored(p), sizeof(ProfileRecord)), 0) << p;
    }
    EXPECT_EQ(lighting.count(), 0);
    // Now the edited profile is also the current one, and the same report is announced.
    ASSERT_TRUE(profiles.ShowProfile(0));
    dev.send(payload);
    EXPECT_EQ(lighting.count(), 1);
}

TEST_F(LinkTest, KeyActionIsPostedNotRunInsideTheReport) {
    QSignalSpy actions(&link, &DeviceLink::keyActionRequested);
    dev.send({0x11, 0x81});
    // Right after the report the signal has not been emitted yet. It comes through the event loop,
    // so whatever it starts does not run inside the report handler.
    EXPECT_EQ(actions.count(), 0);
    ASSERT_TRUE(WaitFor([&] { return actions.count() == 1; }));
    EXPECT_EQ(actions.at(0).at(0).toInt(), 0x81);
}

TEST_F(LinkTest, JobsAskedForInsideAWaitRunAfterIt) {
    std::vector<std::string> order;
    dev.autoAck = false;
    // No job is running here, just a bare command, and a job asked for during its wait is still
    // put off until the command has returned.
    QTimer::singleShot(0, &dev, [&] {
        link.runJob([&] { order.push_back("job"); });
        order.push_back("asked");
        dev.send({0x01});
    });
    link.SendCommand(device::kGetState);
    order.push_back("command done");
    ASSERT_TRUE(WaitFor([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"asked", "command done", "job"}));
}

TEST_F(LinkTest, TraceShowsBothDirectionsTheResultAndCanBeSwitchedOff) {
    std::vector<QString> lines;
    device::ReportTrace trace([&](const QString& line) { lines.push_back(line); });
    link.setTrace(&trace);
    link.SendCommand(device::kGetState);
    // One command gives three lines: the report sent, the answer received and the result.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" out ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("09 01 00 00 00 00")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("get state")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" in ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("0x01 get state: acked")));
    dev.setFeature(22, {1});
    link.GetFeatureReport(22, nullptr, 1);
    // Feature reports are shown with their id in hex, so 22 appears as 16, followed by the data
    // byte 01.
    EXPECT_TRUE(lines.back().contains(QStringLiteral("16 01 | feature 22 upload state")));
    trace.setEnabled(false);
    link.SendCommand(device::kGetState);
    // Three lines for the command and one for the feature report; the second command added none.
    EXPECT_EQ(lines.size(), 4u);
    // The trace is a local and goes before the link does, so the link must let go of it first.
    link.setTrace(nullptr);
}

}  // namespace
}  // namespace varkel::testing
