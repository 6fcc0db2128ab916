// The single-instance channel between two instances of one user: the lock,
// the requests by name, and the peer check.
#include "support/program_folder.h"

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

// Each test builds its channels on a temporary folder of its own. Two channels given the same
// folder compete for one lock, so tests must not share a folder.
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
    // Losing the claim also bars a channel from listening, so the second instance cannot take over
    // the first one's socket.
    EXPECT_FALSE(second.listen());
}

TEST_F(InstanceChannelTest, SecondInstanceFindsNobodyBeforeTheFirstListens) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    // The first instance is still building its window.
    EXPECT_FALSE(InstanceChannel::SendToFirst(folder(), InstanceRequest::Show).has_value());
}

TEST_F(InstanceChannelTest, ShowAndQuitReachTheFirstInstance) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &InstanceChannel::showRequested);
    QSignalSpy quit(&first, &InstanceChannel::quitRequested);

    // Both ends of the connection live in this process, so the process id reported for the peer
    // must equal getpid().
    const auto peer = InstanceChannel::SendToFirst(folder(), InstanceRequest::Show);
    ASSERT_TRUE(peer.has_value());
    EXPECT_EQ(*peer, getpid());
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
    EXPECT_EQ(quit.count(), 0);

    ASSERT_TRUE(InstanceChannel::SendToFirst(folder(), InstanceRequest::Quit).has_value());
    ASSERT_TRUE(WaitFor([&] { return quit.count() == 1; }));
    // The count is still one, left from the earlier Show: a Quit request must not raise
    // showRequested as well.
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(InstanceChannelTest, UnknownOrMalformedRequestsAreIgnored) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &InstanceChannel::showRequested);
    QSignalSpy quit(&first, &InstanceChannel::quitRequested);

    // Each entry is exactly 12 bytes, the length of a valid request, so a size check alone cannot
    // reject it. The NUL entry passes its length explicitly because the plain constructor would
    // stop at the NUL and give 11 bytes.
    const QByteArray ignored[] = {
        QByteArray("varkel:hide\n"),
        QByteArray("VARKEL:SHOW\n"),
        QByteArray("other:quit\n\n"),
        QByteArray("varkel:show\0", 12),
        // Three little-endian words: what a request once looked like.
        QByteArray::fromHex("710400001ec3a75667e0942b"),
    };
    for (const QByteArray& bytes : ignored) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        // The spy is attached before the write, so a quick hang-up cannot slip past unnoticed.
        QSignalSpy closed(&socket, &QLocalSocket::disconnected);
        socket.write(bytes);
        // The listener reads one message and hangs up.
        ASSERT_TRUE(WaitFor([&] { return closed.count() > 0; }));
    }
    // Both counts are read only after each connection has closed, when the listener is done with
    // every message.
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(quit.count(), 0);

    // The channel still answers a proper message afterwards.
    ASSERT_TRUE(InstanceChannel::SendToFirst(folder(), InstanceRequest::Show).has_value());
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
}

TEST_F(InstanceChannelTest, APeerOfAnotherUserIsTurnedAway) {
    InstanceChannel first(folder());
    ASSERT_TRUE(first.claim());
    // The permitted user id is one above our own, which makes this process's connection look like
    // another user's. It is set before listening starts.
    first.setAllowedUser(geteuid() + 1);
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &InstanceChannel::showRequested);

    QLocalSocket socket;
    socket.connectToServer(first.socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    // The message itself is a valid Show, so only the user check can explain why no signal
    // follows.
    socket.write(EncodeInstanceRequest(InstanceRequest::Show));
    ASSERT_TRUE(WaitFor([&] { return closed.count() > 0; }));
    EXPECT_EQ(shown.count(), 0);
}

TEST(InstanceRequestText, RoundTripsAndRejectsOtherSizes) {
    for (const InstanceRequest request : {InstanceRequest::Show, InstanceRequest::Quit}) {
        const QByteArray bytes = EncodeInstanceRequest(request);
        ASSERT_EQ(bytes.size(), kInstanceRequestSize);
        EXPECT_EQ(DecodeInstanceRequest(bytes), request);
        // A request is 12 bytes; 11 is one too short, and the added NUL below makes 13.
        EXPECT_FALSE(DecodeInstanceRequest(bytes.left(11)).has_value());
        EXPECT_FALSE(DecodeInstanceRequest(bytes + QByteArray(1, '\0')).has_value());
    }
    // The literal bytes pin the message format, which a round trip alone would not notice
    // changing.
    EXPECT_EQ(EncodeInstanceRequest(InstanceRequest::Show), QByteArray("varkel:show\n"));
    EXPECT_EQ(EncodeInstanceRequest(InstanceRequest::Quit), QByteArray("varkel:quit\n"));
}

}  // namespace
}  // namespace varkel::app
