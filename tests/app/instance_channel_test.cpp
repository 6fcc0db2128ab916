// The single-instance channel between two instances of one user: the lock,
// the messages with their guard pair, and the peer check.
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QSignalSpy>

#include <sys/socket.h>
#include <unistd.h>

#include "app/instance_channel.h"

namespace varkel::app {
namespace {

using testing::TempFolder;
using testing::WaitFor;

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override { testing::WidgetApp(); }
    QString folder() const { return QString::fromStdString(temp_.path().string()); }

    TempFolder temp_;
};

TEST_F(InstanceChannelTest, OnlyTheFirstInstanceClaimsTheLock) {
    InstanceChannel first(folder());
    InstanceChannel second(folder());
    EXPECT_TRUE(first.claim());
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.listen());
}

TEST_F(InstanceChannelTest, SecondInstanceFindsNobodyBeforeTheFirstListens) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    // The first instance is still building its window.
    EXPECT_FALSE(InstanceChannel::SendToFirst(folder(), kMessageShow).has_value());
}

TEST_F(InstanceChannelTest, ShowAndQuitReachTheFirstInstance) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &InstanceChannel::showRequested);
    QSignalSpy quit(&first, &InstanceChannel::quitRequested);

    const auto peer = InstanceChannel::SendToFirst(folder(), kMessageShow);
    ASSERT_TRUE(peer.has_value());
    EXPECT_EQ(*peer, getpid());
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
    EXPECT_EQ(quit.count(), 0);

    ASSERT_TRUE(InstanceChannel::SendToFirst(folder(), kMessageQuit).has_value());
    ASSERT_TRUE(WaitFor([&] { return quit.count() == 1; }));
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(InstanceChannelTest, MessagesWithoutTheGuardPairOrUnknownAreIgnored) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &InstanceChannel::showRequested);
    QSignalSpy quit(&first, &InstanceChannel::quitRequested);

    const QByteArray ignored[] = {
        EncodeInstanceMessage({kMessageShow, kInstanceGuardW, 0}),
        EncodeInstanceMessage({kMessageQuit, 0, kInstanceGuardL}),
        EncodeInstanceMessage({kMessageQuit, kInstanceGuardL, kInstanceGuardW}),
        EncodeInstanceMessage({1136, kInstanceGuardW, kInstanceGuardL}),
    };
    for (const QByteArray& bytes : ignored) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        QSignalSpy closed(&socket, &QLocalSocket::disconnected);
        socket.write(bytes);
        // The listener reads one message and hangs up.
        ASSERT_TRUE(WaitFor([&] { return closed.count() > 0; }));
    }
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(quit.count(), 0);

    // The channel still answers a proper message afterwards.
    ASSERT_TRUE(InstanceChannel::SendToFirst(folder(), kMessageShow).has_value());
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
}

TEST_F(InstanceChannelTest, APeerOfAnotherUserIsTurnedAway) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    first.setAllowedUser(geteuid() + 1);
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &InstanceChannel::showRequested);

    QLocalSocket socket;
    socket.connectToServer(first.socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    socket.write(EncodeInstanceMessage({kMessageShow, kInstanceGuardW, kInstanceGuardL}));
    ASSERT_TRUE(WaitFor([&] { return closed.count() > 0; }));
    EXPECT_EQ(shown.count(), 0);
}

TEST(InstanceMessage, RoundTripsAndRejectsOtherSizes) {
    const InstanceMessage message{kMessageShow, kInstanceGuardW, kInstanceGuardL};
    const QByteArray bytes = EncodeInstanceMessage(message);
    ASSERT_EQ(bytes.size(), kInstanceMessageSize);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 1137 & 0xFF);  // little-endian
    const auto decoded = DecodeInstanceMessage(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->message, kMessageShow);
    EXPECT_TRUE(HasInstanceGuard(*decoded));
    EXPECT_FALSE(DecodeInstanceMessage(bytes.left(11)).has_value());
    EXPECT_FALSE(DecodeInstanceMessage(bytes + QByteArray(1, '\0')).has_value());
}

TEST(PeerCheck, AcceptsOnlyAPeerOfTheGivenUser) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerIsUser(pair[0], geteuid()));
    EXPECT_FALSE(PeerIsUser(pair[0], geteuid() + 1));
    EXPECT_EQ(PeerProcess(pair[0]), getpid());
    close(pair[0]);
    close(pair[1]);

    // Not a socket, and no descriptor at all: no credentials, refused.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(PeerIsUser(pipeEnds[0], geteuid()));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_FALSE(PeerIsUser(-1, geteuid()));
    EXPECT_FALSE(PeerProcess(-1).has_value());
}

}  // namespace
}  // namespace varkel::app
