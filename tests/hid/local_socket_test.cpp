// The Unix socket layer under the instance channel and the virtual device
// host: failures it reports, the socket file it makes, and the order in
// which a closing peer's last bytes and the close arrive.
#include "platform/socket/local_socket.h"

#include "support/qt_app.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace varkel::platform {
namespace {

using namespace std::chrono_literals;
using varkel::testing::WaitFor;

class LocalSocketTest : public ::testing::Test {
protected:
    void SetUp() override { varkel::testing::CoreApp(); }
    QString path(const QString& name) const { return dir_.path() + "/" + name; }

    // A connected pair: the client, and the server's end of it.
    LocalSocket* connectPair(LocalServer& server, LocalSocket& client) {
        EXPECT_TRUE(server.listen(path("s.sock")));
        EXPECT_TRUE(client.connectTo(path("s.sock")));
        LocalSocket* taken = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (taken = server.nextPendingConnection()) != nullptr; }));
        return taken;
    }

    QTemporaryDir dir_;
};

TEST_F(LocalSocketTest, AFailedConnectSaysWhy) {
    // A socket file that nobody listens on any more.
    const QByteArray stale = QFile::encodeName(path("stale.sock"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, stale.constData(), static_cast<std::size_t>(stale.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    struct Case {
        QString path;
        int error;
    };
    const Case cases[] = {
        {path("missing.sock"), ENOENT},
        {path("stale.sock"), ECONNREFUSED},
        {path(QString(200, QLatin1Char('x'))), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        LocalSocket socket;
        EXPECT_FALSE(socket.connectTo(c.path));
        EXPECT_EQ(socket.error(), c.error);
        EXPECT_FALSE(socket.isConnected());
    }
}

TEST_F(LocalSocketTest, TheServersSocketFileIsTheUsersAloneAndGoesWithIt) {
    LocalServer server;
    ASSERT_TRUE(server.listen(path("s.sock")));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(path("s.sock")).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    LocalServer second;
    EXPECT_FALSE(second.listen(path("s.sock")));
    server.close();
    EXPECT_FALSE(QFile::exists(path("s.sock")));
    EXPECT_TRUE(second.listen(path("s.sock")));
}

TEST_F(LocalSocketTest, BytesSentBeforeAPeerClosesComeBeforeTheClose) {
    LocalServer server;
    LocalSocket client;
    LocalSocket* end = connectPair(server, client);
    ASSERT_NE(end, nullptr);
    std::vector<std::string> events;
    QObject::connect(&client, &LocalSocket::readyRead, [&] { events.push_back("read " + client.readAll().toStdString()); });
    QObject::connect(&client, &LocalSocket::disconnected, [&] { events.push_back("closed"); });
    // The server end reads and hangs up from inside its own read signal.
    QObject::connect(end, &LocalSocket::readyRead, [end] {
        end->write(end->readAll().toUpper());
        end->abort();
    });

    ASSERT_TRUE(client.write("hello"));
    ASSERT_TRUE(WaitFor([&] { return !client.isConnected(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"read HELLO", "closed"}));
    EXPECT_FALSE(client.write("more"));
}

TEST_F(LocalSocketTest, WaitingForBytesReadsThemAndNoticesTheClose) {
    LocalServer server;
    LocalSocket client;
    LocalSocket* end = connectPair(server, client);
    ASSERT_NE(end, nullptr);
    int closed = 0;
    QObject::connect(&client, &LocalSocket::disconnected, [&] { ++closed; });

    EXPECT_FALSE(client.waitForReadyRead(20ms));
    EXPECT_TRUE(client.isConnected());
    ASSERT_TRUE(end->write("abc"));
    end->abort();
    // Both the bytes and the end of the connection may come in one wait.
    while (client.waitForReadyRead(1s)) {
    }
    EXPECT_EQ(client.readAll(), "abc");
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(closed, 1);
}

TEST_F(LocalSocketTest, AWriteToAPeerThatReadsNothingGivesUp) {
    LocalServer server;
    LocalSocket client;
    ASSERT_NE(connectPair(server, client), nullptr);
    // Far more than the system queues for a socket.
    const QByteArray block(16 * 1024 * 1024, 'x');
    EXPECT_FALSE(client.write(block, 50ms));
    EXPECT_EQ(client.error(), EAGAIN);
    EXPECT_TRUE(client.isConnected());
}

}  // namespace
}  // namespace varkel::platform
