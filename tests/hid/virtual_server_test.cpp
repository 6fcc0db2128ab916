// Our device side against a hand-written host.
#include "hid_test_support.h"

#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_hid_server.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

namespace varkel::hid {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::RawConnection;
using wire::MessageType;

// Records requests and answers from a small table of feature reports.
class TableHandler : public VirtualHidHandler {
public:
    void onOutput(std::span<const uint8_t> report) override { outputs.emplace_back(report.begin(), report.end()); }
    std::optional<std::vector<uint8_t>> onGetFeature(uint8_t id, int length) override {
        // Noted before the refusal below, so a declined request counts as one that reached the
        // device.
        asked.emplace_back(id, length);
        if (id == 22) return std::nullopt;  // the device declines this one
        // The answer is 300 bytes whatever length was asked for; cutting it down is left to the
        // server, and the feature test relies on that.
        Bytes report(300, 0x5A);
        report[0] = id;
        return report;
    }
    bool onSetFeature(std::span<const uint8_t> report) override {
        // Accepts any report, so a failure status on the wire must come from the server and not
        // from here.
        sets.emplace_back(report.begin(), report.end());
        return true;
    }
    std::vector<Bytes> outputs;
    std::vector<Bytes> sets;
    std::vector<std::pair<uint8_t, int>> asked;
};

// Server and raw host live on the same thread. Whenever the host side waits, it has to let the
// event loop run, or the server could neither accept nor answer.
class VirtualServer : public ::testing::Test {
protected:
    // The server keeps being used with this handler's address; handler_ is declared before server_
    // and so outlives it.
    VirtualServer() : server_(identity(), &handler_) {}
    static VirtualDeviceIdentity identity() {
        return {0x1234, 0x5678, 0x0111, BuildKeyboardDescriptor({6, 21, 6, 18}), "Test keyboard"};
    }
    // Handles pending events for up to about 5 ms and returns, so that the caller can look at its
    // socket and its time limit again.
    static void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
    std::optional<wire::Frame> read(RawConnection& host) { return host.readFrame(3s, Pump); }
    // Sends a request and returns the answer frame.
    std::optional<wire::Frame> ask(RawConnection& host, MessageType type, const Bytes& payload) {
        // The next frame is taken for the answer, so nothing else may be unread on the connection:
        // callers read the HELLO first.
        host.write(testing::Frame(type, payload));
        return read(host);
    }

    testing::PrivateRuntimeDir runtime_;
    TableHandler handler_;
    VirtualHidServer server_;
};

// The host sends nothing at all: connecting is enough to get the HELLO, which must carry the
// identity the server was built with.
TEST_F(VirtualServer, GreetsEachHostWithHello) {
    ASSERT_TRUE(server_.plug("kbd")) << server_.errorString().toStdString();
    EXPECT_EQ(server_.socketPath(), runtime_.socketPath("kbd"));
    RawConnection host = testing::ConnectRaw(server_.socketPath());
    const auto hello = read(host);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->type, uint8_t(MessageType::Hello));
    const auto decoded = wire::DecodeHelloPayload(hello->payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->vendorId, 0x1234);
    EXPECT_EQ(decoded->productId, 0x5678);
    EXPECT_EQ(decoded->release, 0x0111);
    EXPECT_EQ(decoded->descriptor, identity().descriptor);
    EXPECT_EQ(decoded->productName, "Test keyboard");
    EXPECT_TRUE(testing::WaitFor([&] { return server_.hasHost(); }));
}

// Each row sends one request and checks the whole answer: the sequence number echoed, a status,
// then the report. A failed request is still answered, with status 1 and no report bytes.
TEST_F(VirtualServer, AnswersFeatureRequestsWithTheirSequence) {
    ASSERT_TRUE(server_.plug("kbd"));
    RawConnection host = testing::ConnectRaw(server_.socketPath());
    ASSERT_TRUE(read(host));  // HELLO

    struct Case {
        const char* name;
        uint16_t sequence;
        uint8_t id;
        uint16_t length;
        uint8_t status;
        size_t reportBytes;
    };
    // In the first row 325 bytes are asked for and the handler has 300, so 300 come back; in the
    // second the same 300 are cut to the 10 asked for.
    const Case cases[] = {
        {"whole report", 0x0101, 19, 325, 0, 300},  // the handler's 300 bytes
        {"cut to n", 0x0202, 17, 10, 0, 10},
        {"id not declared", 0x0303, 40, 8, 1, 0},
        {"n of 0", 0x0404, 16, 0, 1, 0},
        {"declined by the device", 0xFFFF, 22, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = ask(host, MessageType::GetFeature, wire::EncodeGetFeature({c.sequence, c.id, c.length}));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, uint8_t(MessageType::Feature));
        EXPECT_EQ(wire::SequenceOf(answer->payload), c.sequence);
        // Guards the index below and the subtraction of 3, which would wrap round for a shorter
        // payload.
        ASSERT_GE(answer->payload.size(), 3u);
        EXPECT_EQ(answer->payload[2], c.status);
        EXPECT_EQ(answer->payload.size() - 3, c.reportBytes);
        if (c.reportBytes > 0) {
            EXPECT_EQ(answer->payload[3], c.id);
        }
    }
    // Only declared ids with a usable n reach the device.
    EXPECT_EQ(handler_.asked.size(), 3u);
}

TEST_F(VirtualServer, HandsOutputAndSetFeatureToTheDeviceAndSkipsUnknownTypes) {
    ASSERT_TRUE(server_.plug("kbd"));
    RawConnection host = testing::ConnectRaw(server_.socketPath());
    ASSERT_TRUE(read(host));
    // Neither this frame nor the unknown one gets an answer, so the next frame the host reads must
    // belong to the SetFeature request.
    host.writeByteByByte(testing::Frame(MessageType::Output, {9, 0x01, 0, 0}));
    host.write(testing::Frame(static_cast<MessageType>(0x99), {1, 2, 3}));
    const auto done = ask(host, MessageType::SetFeature, wire::EncodeSequenced(7, Bytes{32, 0xAB, 0xCD}));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->type, uint8_t(MessageType::SetFeatureDone));
    // Sequence 7 with the low byte first, then status 0.
    EXPECT_EQ(done->payload, (Bytes{7, 0, 0}));
    // Report id 99 is refused with status 1, and the list of sets below shows that the handler
    // never saw it.
    const auto refused = ask(host, MessageType::SetFeature, wire::EncodeSequenced(8, Bytes{99, 1}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->payload, (Bytes{8, 0, 1}));
    EXPECT_EQ(handler_.outputs, (std::vector<Bytes>{{9, 0x01, 0, 0}}));
    EXPECT_EQ(handler_.sets, (std::vector<Bytes>{{32, 0xAB, 0xCD}}));

    ASSERT_TRUE(server_.sendInput(Bytes{9, 0x72}));
    const auto input = read(host);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->type, uint8_t(MessageType::Input));
    EXPECT_EQ(input->payload, (Bytes{9, 0x72}));
}

// The second connection succeeds because the system queues it on the listening socket, but its
// HELLO comes only when the first host has gone.
TEST_F(VirtualServer, ServesOneHostAtATime) {
    ASSERT_TRUE(server_.plug("kbd"));
    RawConnection first = testing::ConnectRaw(server_.socketPath());
    ASSERT_TRUE(read(first));
    RawConnection second = testing::ConnectRaw(server_.socketPath());
    ASSERT_TRUE(second.valid());
    EXPECT_FALSE(second.readFrame(300ms, Pump));  // waits its turn
    first.close();
    const auto hello = read(second);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->type, uint8_t(MessageType::Hello));
}

// A length of 0 ends this one connection. The server itself stays plugged in and greets the next
// host.
TEST_F(VirtualServer, BadLengthEndsTheSessionAndTheNextHostIsServed) {
    ASSERT_TRUE(server_.plug("kbd"));
    QSignalSpy gone(&server_, &VirtualHidServer::hostDisconnected);
    RawConnection bad = testing::ConnectRaw(server_.socketPath());
    ASSERT_TRUE(read(bad));
    bad.write(Bytes{0, 0, 0, 0});
    EXPECT_TRUE(bad.waitClosed(3s, Pump));
    EXPECT_EQ(gone.count(), 1);
    RawConnection next = testing::ConnectRaw(server_.socketPath());
    EXPECT_TRUE(read(next));
}

TEST_F(VirtualServer, UnplugRemovesTheSocketAndPlugBringsItBack) {
    ASSERT_TRUE(server_.plug("kbd"));
    // Kept from before unplug(), since the same path is needed to check that the file goes and
    // comes back.
    const QString path = server_.socketPath();
    RawConnection host = testing::ConnectRaw(path);
    ASSERT_TRUE(read(host));
    server_.unplug();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(host.waitClosed(3s, Pump));
    // With nothing plugged in there is no host to send to, and the call says so.
    EXPECT_FALSE(server_.sendInput(Bytes{9, 1}));
    ASSERT_TRUE(server_.plug("kbd"));
    RawConnection again = testing::ConnectRaw(path);
    EXPECT_TRUE(read(again));
}

// A socket file may already stand at the path that plug() wants. It is replaced only if nobody
// listens on it; a live server and a file that is no socket are left as they are, and plug()
// fails.
TEST_F(VirtualServer, ReplacesAStaleSocketButNotALiveOneOrAPlainFile) {
    const QString folder = runtime_.deviceFolder();
    {
        // A socket file left behind by a device that died: bound, never removed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = testing::Address(folder + "/stale.sock");
        // bind() creates the file and close() leaves it there, so the name looks taken although
        // nobody listens.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    EXPECT_TRUE(server_.plug("stale")) << server_.errorString().toStdString();

    TableHandler other;
    // Has the same identity as server_, but what clashes is the name of the socket.
    VirtualHidServer twin(identity(), &other);
    EXPECT_FALSE(twin.plug("stale"));  // the live one keeps its name
    EXPECT_TRUE(server_.isPlugged());

    // Stands exactly where plug("notes") would put its socket, but is an ordinary file whose
    // contents must not be lost.
    QFile plain(folder + "/notes.sock");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(twin.plug("notes"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/notes.sock"));
}

}  // namespace
}  // namespace varkel::hid
