/*
 * Checks the byte layout of the virtual device protocol and how a stream is cut back into frames.
 * A frame is a four-byte little-endian length, a type byte and the payload, and the length counts
 * the type byte. Bytes go into a FrameReader through append(), and next() hands out whole frames
 * until it has none left. The payload tests compare encoded messages with fixed bytes, then decode
 * them again and try payloads that are too short.
 */
#include "platform/hid/virtual_wire.h"

#include <gtest/gtest.h>

namespace varkel::hid::wire {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(VirtualWire, FramesSurviveArrivingOneByteAtATime) {
    Bytes stream = EncodeFrame(MessageType::Input, Bytes{9, 1, 2, 3});
    const Bytes second = EncodeFrame(MessageType::SetFeatureDone, Bytes{0x34, 0x12, 0});
    stream.insert(stream.end(), second.begin(), second.end());
    // Four payload bytes and the type byte make a length of 5.
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 5), (Bytes{5, 0, 0, 0, 0x03}));

    FrameReader reader;
    std::vector<Frame> frames;
    for (uint8_t byte : stream) {
        // next() is asked after each single byte, so it meets every possible cut, inside the
        // length, the type and the payload, and must wait each time.
        reader.append(std::span(&byte, 1));
        while (auto frame = reader.next()) frames.push_back(*frame);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, 0x03);
    EXPECT_EQ(frames[0].payload, (Bytes{9, 1, 2, 3}));
    EXPECT_EQ(frames[1].type, 0x07);
    EXPECT_EQ(SequenceOf(frames[1].payload), 0x1234);
    EXPECT_FALSE(reader.broken());
}

TEST(VirtualWire, LengthOutsideOneTo65536BreaksTheStream) {
    struct Case {
        Bytes header;
        bool broken;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, true},
        {{0x01, 0x00, 0x01, 0x00}, true},   // 65537
        {{0x00, 0x00, 0x01, 0x00}, false},  // 65536: legal, waits for the bytes
        {{0x01, 0x00, 0x00, 0x00}, false},  // 1: type only, waits for it
    };
    for (const Case& c : cases) {
        FrameReader reader;
        reader.append(c.header);
        // next() returns nothing both for a bad length and for an unfinished frame; only broken()
        // tells the two apart.
        EXPECT_FALSE(reader.next().has_value());
        EXPECT_EQ(reader.broken(), c.broken);
    }
}

TEST(VirtualWire, LargestFrameAndTypeOnlyFrame) {
    FrameReader reader;
    // The limit includes the type byte, so the largest payload is one byte less than
    // kMaxFrameLength.
    reader.append(EncodeFrame(MessageType::Output, Bytes(kMaxFrameLength - 1, 0xAB)));
    // Length 1 covers the type alone. Appended before the large frame is taken out, it also shows
    // that next() leaves the following frame intact.
    reader.append(Bytes{1, 0, 0, 0, 0x42});
    const auto big = reader.next();
    ASSERT_TRUE(big);
    EXPECT_EQ(big->payload.size(), kMaxFrameLength - 1);
    const auto small = reader.next();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->type, 0x42);
    EXPECT_TRUE(small->payload.empty());
}

TEST(VirtualWire, HelloRoundTripsAndRejectsShortPayloads) {
    // The name ends in a character of three UTF-8 bytes, so a length counted in characters would
    // not survive the round trip.
    const Hello hello{0x1234, 0xABCD, 0x0110, {0x06, 0x19, 0xFF}, "Varkel \xE2\x9C\x93"};
    const Bytes payload = EncodeHelloPayload(hello);
    // Three 16-bit numbers with the low byte first, then the descriptor's length, 3, also in two
    // bytes.
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 8), (Bytes{0x34, 0x12, 0xCD, 0xAB, 0x10, 0x01, 3, 0}));
    const auto decoded = DecodeHelloPayload(payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->vendorId, hello.vendorId);
    EXPECT_EQ(decoded->productId, hello.productId);
    EXPECT_EQ(decoded->release, hello.release);
    EXPECT_EQ(decoded->descriptor, hello.descriptor);
    EXPECT_EQ(decoded->productName, hello.productName);
    // Each shorter piece must be refused, even one that lacks only the last byte of the name.
    for (size_t cut = 0; cut < payload.size(); ++cut)
        EXPECT_FALSE(DecodeHelloPayload(std::span(payload.data(), cut))) << "cut at " << cut;
}

TEST(VirtualWire, GetFeatureRequestLayout) {
    // 325 is 0x0145 and goes out as 45 01; the sequence 0x0102 goes out as 02 01.
    const Bytes payload = EncodeGetFeature({0x0102, 19, 325});
    EXPECT_EQ(payload, (Bytes{0x02, 0x01, 19, 0x45, 0x01}));
    const auto request = DecodeGetFeature(payload);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->length, 325);
    EXPECT_FALSE(DecodeGetFeature(std::span(payload.data(), 4)));
}

}  // namespace
}  // namespace varkel::hid::wire
