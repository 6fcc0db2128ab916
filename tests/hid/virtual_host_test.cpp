// The host side against a hand-written device that speaks the socket
// protocol byte by byte.
#include "hid_test_support.h"

#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_backend.h"

#include <QSignalSpy>

namespace varkel::hid {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::RawConnection;
using testing::RawDevice;
using wire::MessageType;

// The listing test expects these same ids, release and name back in the DeviceInfo.
const wire::Hello kHello{0x1A2B, 0x3C4D, 0x0110, BuildKeyboardDescriptor({6, 21, 6, 18}), "Raw keyboard"};

class VirtualHost : public ::testing::Test {
protected:
    std::unique_ptr<VirtualBackend> makeBackend() {
        // Both time-outs are 300 ms, well below the 2 to 5 seconds the scripted devices wait for a
        // hang-up, so the host is the first to give up.
        return std::make_unique<VirtualBackend>(VirtualHidDevice::Timeouts{300ms, 300ms});
    }
    // The probe's connection: HELLO, then the host must hang up.
    static bool ServeProbe(RawDevice& device) {
        // The backend connects once to learn what the device is and again when it is opened. A
        // script that serves an opened device therefore has to get this first connection out of
        // the way before its own accept().
        RawConnection probe = device.accept();
        return probe.writeByteByByte(testing::HelloFrame(kHello)) && probe.waitClosed(2s);
    }
    static Bytes Payload(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

    // Declared before socket_, whose initialiser calls it: members are initialised in the order of
    // declaration.
    testing::PrivateRuntimeDir runtime_;
    QString socket_ = runtime_.socketPath("raw");
};

// The device sends nothing but its HELLO, so every value in the listing comes from that one frame.
// The script then waits for the host to close the connection, which shows that listing a device
// does not keep it occupied.
TEST_F(VirtualHost, ListsADeviceFromItsHelloAndHangsUpAfterIt) {
    RawDevice device(socket_);
    ASSERT_TRUE(device.bound());
    // Atomic because the script sets it while the test body runs at the same time.
    std::atomic<bool> probeClosed{false};
    device.run([&](RawDevice& d) { probeClosed = ServeProbe(d); });
    auto backend = makeBackend();
    ASSERT_TRUE(testing::WaitFor([&] { return !backend->devices().empty(); }));
    const DeviceInfo info = backend->devices().front();
    EXPECT_EQ(info.path, "virtual:" + socket_);
    EXPECT_EQ(info.vendorId, 0x1A2B);
    EXPECT_EQ(info.productId, 0x3C4D);
    EXPECT_EQ(info.release, 0x0110);
    EXPECT_EQ(info.productName, "Raw keyboard");
    EXPECT_TRUE(info.isVirtual);
    EXPECT_EQ(info.layout.inputLength, 64);
    EXPECT_EQ(info.layout.outputLength, 64);
    // The script has to be finished before its result is looked at.
    device.stop();
    EXPECT_TRUE(probeClosed);
}

// The device accepts the connection and stays silent. The backend counts as busy until its
// time-out has run off; after that it must have closed the connection and listed nothing.
TEST_F(VirtualHost, DeviceWithoutHelloInTimeIsNotListed) {
    RawDevice device(socket_);
    std::atomic<bool> closed{false};
    device.run([&](RawDevice& d) {
        RawConnection silent = d.accept();
        closed = silent.waitClosed(3s);
    });
    auto backend = makeBackend();
    EXPECT_TRUE(backend->busy());
    ASSERT_TRUE(testing::WaitFor([&] { return !backend->busy(); }));
    EXPECT_TRUE(backend->devices().empty());
    device.stop();
    EXPECT_TRUE(closed);
}

// The device puts input reports before the feature request and between the request and its answer.
// The feature call must pick out its answer and keep the three reports, which then come out as
// signals in the order they were sent.
TEST_F(VirtualHost, InputBetweenRequestAndAnswerGoesToTheInputPathInOrder) {
    RawDevice device(socket_);
    device.run([&](RawDevice& d) {
        ServeProbe(d);
        RawConnection host = d.accept();
        host.write(testing::HelloFrame(kHello));
        // Unknown types are skipped by the host.
        host.writeByteByByte(testing::Frame(static_cast<MessageType>(0x7F), {1, 2, 3}));
        host.write(testing::Frame(MessageType::Input, {9, 0xA1}));
        const auto request = host.readFrame();
        // Leaving the script early ends the connection, so the test body fails on its own
        // expectations instead of waiting for an answer.
        if (!request || request->type != uint8_t(MessageType::GetFeature)) return;
        const auto get = wire::DecodeGetFeature(request->payload);
        host.writeByteByByte(testing::Frame(MessageType::Input, {9, 0xA2}));
        host.write(testing::Frame(MessageType::Input, {9, 0xA3}));
        // After the sequence comes status 0, then the report: id 16 and seven data bytes, which
        // makes the 8 bytes asked for below. The caller gets the report alone, without sequence
        // and status.
        Bytes answer = wire::EncodeSequenced(get->sequence, Payload({0, 16, 1, 2, 3, 4, 5, 6, 7}));
        host.writeByteByByte(testing::Frame(MessageType::Feature, answer));
        // Keeps the connection up until the test has dropped its device; returning at once would
        // look like a removal.
        host.waitClosed(5s);
    });
    auto backend = makeBackend();
    ASSERT_TRUE(testing::WaitFor([&] { return !backend->devices().empty(); }));
    std::unique_ptr<HidDevice> dev = backend->open("virtual:" + socket_);
    ASSERT_TRUE(dev);
    // Attached before the request, so that a report delivered during the feature call would be
    // counted by the check for 0 below.
    QSignalSpy inputs(dev.get(), &HidDevice::inputReport);

    const std::optional<QByteArray> feature = dev->getFeature(16, 8);
    ASSERT_TRUE(feature);
    EXPECT_EQ(*feature, QByteArray::fromHex("1001020304050607"));
    EXPECT_EQ(inputs.count(), 0);  // never delivered inside the feature call
    // The held reports come out once the event loop gets to run.
    ASSERT_TRUE(testing::WaitFor([&] { return inputs.count() == 3; }));
    EXPECT_EQ(inputs.at(0).at(0).toByteArray(), QByteArray::fromHex("09a1"));
    EXPECT_EQ(inputs.at(1).at(0).toByteArray(), QByteArray::fromHex("09a2"));
    EXPECT_EQ(inputs.at(2).at(0).toByteArray(), QByteArray::fromHex("09a3"));
    dev.reset();
    device.stop();
}

// An answer belongs to a request by its sequence number, not by its place in the stream. The first
// request runs into the time-out, and both answers with its number arrive only after the second
// request has been sent.
TEST_F(VirtualHost, LateAnswerIsDroppedAndTheNextRequestGetsItsOwn) {
    RawDevice device(socket_);
    device.run([&](RawDevice& d) {
        ServeProbe(d);
        RawConnection host = d.accept();
        host.write(testing::HelloFrame(kHello));
        // Reading on without an answer lets the host's 300 ms run out; the second frame comes only
        // after that.
        const auto first = host.readFrame();  // not answered in time
        const auto second = host.readFrame();
        if (!first || !second) return;
        const auto s1 = wire::SequenceOf(first->payload);
        const auto s2 = wire::SequenceOf(second->payload);
        // Fits the first request in type and number, but nobody waits for it any more.
        host.write(testing::Frame(MessageType::Feature, wire::EncodeSequenced(*s1, Payload({0, 17, 0xAA}))));
        // Has the very type the second request waits for, so only the old sequence number tells
        // the host to drop it.
        host.write(testing::Frame(MessageType::SetFeatureDone, wire::EncodeSequenced(*s1, Payload({0}))));
        host.write(testing::Frame(MessageType::SetFeatureDone, wire::EncodeSequenced(*s2, Payload({0}))));
        host.waitClosed(5s);
    });
    auto backend = makeBackend();
    ASSERT_TRUE(testing::WaitFor([&] { return !backend->devices().empty(); }));
    std::unique_ptr<HidDevice> dev = backend->open("virtual:" + socket_);
    ASSERT_TRUE(dev);
    EXPECT_FALSE(dev->getFeature(17, 257));  // times out
    const uint8_t report[] = {32, 1, 2, 3};
    EXPECT_TRUE(dev->setFeature(report));    // its own answer, not the late ones
    // A request that timed out does not count as the removal of the device.
    EXPECT_TRUE(dev->isPresent());
    dev.reset();
    device.stop();
}

// Sends one output report and two feature requests and keeps the frames as the device saw them.
// The script answers the get with status 1 and the set with status 2; any status but 0 must reach
// the caller as a failure.
TEST_F(VirtualHost, FailureStatusAndTheRequestBytesOnTheWire) {
    RawDevice device(socket_);
    // Filled by the script and read only after device.stop(), which is why it has no lock.
    std::vector<wire::Frame> seen;
    device.run([&](RawDevice& d) {
        ServeProbe(d);
        RawConnection host = d.accept();
        host.write(testing::HelloFrame(kHello));
        for (int i = 0; i < 3; ++i) {
            auto frame = host.readFrame();
            if (!frame) return;
            seen.push_back(*frame);
            const auto seq = wire::SequenceOf(frame->payload);
            // An Output frame matches neither of the two branches and so gets no answer;
            // writeOutput() has to succeed without one.
            if (frame->type == uint8_t(MessageType::GetFeature))
                host.write(testing::Frame(MessageType::Feature, wire::EncodeSequenced(*seq, Payload({1}))));
            if (frame->type == uint8_t(MessageType::SetFeature))
                host.write(testing::Frame(MessageType::SetFeatureDone, wire::EncodeSequenced(*seq, Payload({2}))));
        }
        host.waitClosed(5s);
    });
    auto backend = makeBackend();
    ASSERT_TRUE(testing::WaitFor([&] { return !backend->devices().empty(); }));
    std::unique_ptr<HidDevice> dev = backend->open("virtual:" + socket_);
    ASSERT_TRUE(dev);
    // Report id 9 and 63 data bytes, the 64 bytes that the listed layout gives as output length.
    Bytes output(64, 0);
    output[0] = 9;
    output[1] = 0x03;
    EXPECT_TRUE(dev->writeOutput(output));
    EXPECT_FALSE(dev->getFeature(40, 5));
    const uint8_t report[] = {33, 7};
    EXPECT_FALSE(dev->setFeature(report));
    dev.reset();
    device.stop();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, uint8_t(MessageType::Output));
    EXPECT_EQ(seen[0].payload, output);
    EXPECT_EQ(seen[1].type, uint8_t(MessageType::GetFeature));
    const auto get = wire::DecodeGetFeature(seen[1].payload);
    EXPECT_EQ(get->reportId, 40);
    EXPECT_EQ(get->length, 5);
    EXPECT_EQ(seen[2].type, uint8_t(MessageType::SetFeature));
    // The first two payload bytes are the sequence number; the report follows them unchanged.
    EXPECT_EQ(Bytes(seen[2].payload.begin() + 2, seen[2].payload.end()), (Bytes{33, 7}));
    // Requests must differ in number even when they differ in type, or a late answer could not be
    // told from a current one.
    EXPECT_NE(wire::SequenceOf(seen[1].payload), wire::SequenceOf(seen[2].payload));
}

// Once a length is wrong, the start of the next frame can no longer be found, so the host gives
// the connection up and reports the device as removed. The removal must be signalled once, empty
// the list and make later writes fail.
TEST_F(VirtualHost, BadFrameLengthIsTheDevicesRemoval) {
    // The length is little-endian. The first header says 0, which leaves no room for the type
    // byte; the second says 0x00010001 = 65537, one more than the largest legal length.
    for (const Bytes& badHeader : {Bytes{0, 0, 0, 0}, Bytes{0x01, 0x00, 0x01, 0x00}}) {
        RawDevice device(socket_);
        ASSERT_TRUE(device.bound());
        std::atomic<bool> hostClosed{false};
        device.run([&](RawDevice& d) {
            ServeProbe(d);
            RawConnection host = d.accept();
            host.write(testing::HelloFrame(kHello));
            host.write(testing::Frame(MessageType::Input, {9, 1}));
            host.write(badHeader);
            hostClosed = host.waitClosed(3s);
        });
        auto backend = makeBackend();
        ASSERT_TRUE(testing::WaitFor([&] { return !backend->devices().empty(); }));
        // Created after the device has been listed, so it counts the change that the removal
        // brings and not the first listing.
        QSignalSpy changed(backend.get(), &HidBackend::changed);
        std::unique_ptr<HidDevice> dev = backend->open("virtual:" + socket_);
        ASSERT_TRUE(dev);
        // Nothing between open() and these two spies runs the event loop, so the report and the
        // removal are still to be signalled.
        QSignalSpy inputs(dev.get(), &HidDevice::inputReport);
        QSignalSpy removed(dev.get(), &HidDevice::removed);
        ASSERT_TRUE(testing::WaitFor([&] { return removed.count() == 1; }));
        EXPECT_FALSE(dev->isPresent());
        EXPECT_EQ(inputs.count(), 1);  // what came before the bad frame still counts
        ASSERT_TRUE(testing::WaitFor([&] { return backend->devices().empty(); }));
        EXPECT_GE(changed.count(), 1);
        device.stop();
        EXPECT_TRUE(hostClosed);
        // Writing to a removed device fails without signalling the removal a second time.
        EXPECT_FALSE(dev->writeOutput(Bytes{9, 0}));
        EXPECT_EQ(removed.count(), 1);
    }
}

}  // namespace
}  // namespace varkel::hid
