// The device list over the virtual backend, with our own device side.
#include "hid_test_support.h"

#include "platform/hid/device_list.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/virtual_hid_server.h"

#include <QDir>
#include <QSignalSpy>

#include <sys/stat.h>

namespace varkel::hid {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

// Takes the place of the device's own logic. The server calls it on the ServerThread's thread, so
// a test reads outputs through server.run() and not directly.
class EchoHandler : public VirtualHidHandler {
public:
    void onOutput(std::span<const uint8_t> report) override { outputs.emplace_back(report.begin(), report.end()); }
    // Answers with the id repeated over the asked length, so the caller can tell that both values
    // crossed the socket: id 16 and length 8 give eight bytes of 16.
    std::optional<std::vector<uint8_t>> onGetFeature(uint8_t id, int length) override {
        Bytes report(static_cast<size_t>(length), id);
        return report;
    }
    bool onSetFeature(std::span<const uint8_t>) override { return true; }
    std::vector<Bytes> outputs;
};

// The release is the one field the tests vary, because their match tests compare it with 0x110.
VirtualDeviceIdentity Keyboard(uint16_t release = 0x0110) {
    return {0x1234, 0x5678, release, BuildKeyboardDescriptor({6, 21, 6, 18}), "Keyboard"};
}

// The members outlive the servers and lists, which are locals of each test body. runtime_ has
// already pointed XDG_RUNTIME_DIR at an empty folder by the time a body builds its list.
class DeviceListTest : public ::testing::Test {
protected:
    DeviceListOptions virtualOnly() {
        DeviceListOptions options;
        // Real devices of the machine running the tests would upset the exact device counts.
        options.hidraw = false;
        options.helloTimeout = 500ms;
        options.featureTimeout = 500ms;
        return options;
    }
    testing::PrivateRuntimeDir runtime_;
    EchoHandler handler_;
};

TEST_F(DeviceListTest, PlugAndUnplugEachRaiseOneChange) {
    DeviceList list(virtualOnly());
    EXPECT_TRUE(list.problems().isEmpty());
    QSignalSpy changed(&list, &DeviceList::devicesChanged);
    // Plugged after the list exists, so the device has to be noticed as a change and not by a
    // first scan. The spy is already in place by then.
    testing::ServerThread server(Keyboard(), &handler_);
    ASSERT_TRUE(server.plug("kbd"));
    ASSERT_TRUE(changed.wait(3000));
    ASSERT_EQ(list.devices().size(), 1u);
    const DeviceInfo info = list.devices().front();
    EXPECT_EQ(info.path, "virtual:" + server.socketPath());
    EXPECT_TRUE(list.isPlugged(info.path));
    EXPECT_EQ(info.layout.inputIds, std::vector<uint8_t>{9});

    server.unplug();
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_TRUE(list.devices().empty());
    EXPECT_FALSE(list.isPlugged(info.path));
    // A file that is no device changes nothing.
    QFile other(runtime_.deviceFolder() + "/readme.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // This wait is meant to run out, so a passing test spends the full 300 ms here. The count of 2
    // below is then one plug and one unplug.
    EXPECT_FALSE(changed.wait(300));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DeviceListTest, EnumerateNowRaisesTheChangeAtOnce) {
    DeviceList list(virtualOnly());
    QSignalSpy changed(&list, &DeviceList::devicesChanged);
    // No event loop runs between this call and the count, so the signal must be raised inside the
    // call, even though the folder holds no device.
    list.enumerateNow();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(DeviceListTest, CheckOutTalkToCheckIn) {
    // Plugged before the list is built; waitForProbes() then has to be enough to find the device,
    // without waiting for a signal.
    testing::ServerThread server(Keyboard(), &handler_);
    ASSERT_TRUE(server.plug("kbd"));
    DeviceList list(virtualOnly());
    EXPECT_TRUE(list.waitForProbes());
    ASSERT_EQ(list.devices().size(), 1u);

    std::unique_ptr<HidDevice> device = list.checkOutFirst([](const DeviceInfo& d) { return d.release >= 0x110; });
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->isPresent());
    EXPECT_TRUE(list.isCheckedOut(device->info().path));
    EXPECT_FALSE(list.checkOut(device->info().path));  // already out
    EXPECT_FALSE(list.checkOutFirst([](const DeviceInfo&) { return true; }));

    Bytes command(64, 0);
    command[0] = 9;
    command[1] = 0x01;
    EXPECT_TRUE(device->writeOutput(command));
    // Blocks this thread until the answer comes, which works only because the server runs on
    // another one.
    const auto feature = device->getFeature(16, 8);
    ASSERT_TRUE(feature);
    EXPECT_EQ(*feature, QByteArray(8, 16));
    ASSERT_TRUE(testing::WaitFor([&] { return server.run([&] { return handler_.outputs.size(); }) == 1; }));
    EXPECT_EQ(server.run([&] { return handler_.outputs.front(); }), command);

    QSignalSpy inputs(device.get(), &HidDevice::inputReport);
    // Each report carries its own number, so the check below catches a lost, merged or reordered
    // one: the fourth must be 09 03.
    for (uint8_t i = 0; i < 20; ++i) server.sendInput(Bytes{9, i});
    ASSERT_TRUE(testing::WaitFor([&] { return inputs.count() == 20; }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(inputs.at(i).at(0).toByteArray(), QByteArray::fromHex("09") + char(i));

    // Copied first, because checkIn() empties the pointer and device->info() could not be called
    // afterwards.
    const QString path = device->info().path;
    list.checkIn(device);
    EXPECT_FALSE(device);
    EXPECT_FALSE(list.isCheckedOut(path));
    // The server learns of the hang-up on its own thread, some time after checkIn() has returned,
    // hence the wait.
    EXPECT_TRUE(testing::WaitFor([&] { return !server.hasHost(); }));
    std::unique_ptr<HidDevice> again = list.checkOut(path);
    EXPECT_TRUE(again);
}

TEST_F(DeviceListTest, MatchTestDecidesWhatIsCheckedOut) {
    // One below the limit: 0x010F fails the test for 0x110 and 0x0110 just meets it.
    testing::ServerThread old(Keyboard(0x010F), &handler_);
    ASSERT_TRUE(old.plug("old"));
    testing::ServerThread current(Keyboard(0x0110), &handler_);
    ASSERT_TRUE(current.plug("current"));
    DeviceList list(virtualOnly());
    list.waitForProbes();
    ASSERT_EQ(list.devices().size(), 2u);
    auto device = list.checkOutFirst([](const DeviceInfo& d) { return d.release >= 0x110; });
    ASSERT_TRUE(device);
    EXPECT_EQ(device->info().path, "virtual:" + current.socketPath());
    // The device the match test passed over was left free.
    EXPECT_TRUE(testing::WaitFor([&] { return current.hasHost() && !old.hasHost(); }));
}

TEST_F(DeviceListTest, RemovalWhileCheckedOut) {
    // Two ways for a device to go away that must look the same to whoever holds it.
    struct Case {
        const char* name;
        std::function<void(testing::ServerThread&)> removeIt;
    };
    const Case cases[] = {
        {"socket file removed", [](testing::ServerThread& s) { s.unplug(); }},
        {"connection closed by the device", [](testing::ServerThread& s) { s.dropHost(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ServerThread server(Keyboard(), &handler_);
        ASSERT_TRUE(server.plug("kbd"));
        DeviceList list(virtualOnly());
        list.waitForProbes();
        auto device = list.checkOutFirst([](const DeviceInfo&) { return true; });
        ASSERT_TRUE(device);
        QSignalSpy removed(device.get(), &HidDevice::removed);
        QSignalSpy changed(&list, &DeviceList::devicesChanged);
        // The server must have taken the connection first, or dropHost() would have no host to
        // drop.
        ASSERT_TRUE(testing::WaitFor([&] { return server.hasHost(); }));
        c.removeIt(server);
        ASSERT_TRUE(testing::WaitFor([&] { return removed.count() == 1 && changed.count() >= 1; }));
        EXPECT_FALSE(device->isPresent());
        EXPECT_FALSE(list.isPlugged(device->info().path));
        EXPECT_FALSE(device->getFeature(16, 8));
        EXPECT_FALSE(device->writeOutput(Bytes{9, 1}));
        list.checkIn(device);
        // Delivers anything still queued, so that a second removed signal would show up in the
        // count. The spy keeps its own records, so it can be read after checkIn() has taken the
        // device.
        QCoreApplication::processEvents();
        EXPECT_EQ(removed.count(), 1);
    }
}

TEST_F(DeviceListTest, ReplugAfterTheDeviceHungUpIsSeenAgain) {
    testing::ServerThread server(Keyboard(), &handler_);
    ASSERT_TRUE(server.plug("kbd"));
    DeviceList list(virtualOnly());
    list.waitForProbes();
    auto device = list.checkOutFirst([](const DeviceInfo&) { return true; });
    ASSERT_TRUE(device);
    QSignalSpy changed(&list, &DeviceList::devicesChanged);
    server.unplug();
    ASSERT_TRUE(testing::WaitFor([&] { return list.devices().empty(); }));
    // Handed back while the device is gone; the same name must still be found when it is plugged
    // in again.
    list.checkIn(device);
    ASSERT_TRUE(server.plug("kbd"));
    ASSERT_TRUE(testing::WaitFor([&] { return list.devices().size() == 1; }));
    EXPECT_GE(changed.count(), 2);
    EXPECT_TRUE(list.checkOutFirst([](const DeviceInfo&) { return true; }));
}

TEST_F(DeviceListTest, ADeviceThatDiedWithoutCleaningUpDropsOutOnCheckOut) {
    testing::RawDevice device(runtime_.socketPath("dead"));
    // Serves a single connection, the list's probe: it says hello, then holds on until the host
    // closes.
    device.run([](testing::RawDevice& d) {
        testing::RawConnection probe = d.accept();
        probe.write(testing::HelloFrame({1, 2, 0x110, {}, "dead"}));
        probe.waitClosed();
    });
    DeviceList list(virtualOnly());
    list.waitForProbes();
    ASSERT_EQ(list.devices().size(), 1u);
    // Joins the script's thread before the listening socket it accepts on is closed.
    device.stop();
    device.closeListener();  // as a crash leaves it: the socket file stays
    QSignalSpy changed(&list, &DeviceList::devicesChanged);
    EXPECT_FALSE(list.checkOutFirst([](const DeviceInfo&) { return true; }));
    // Only a signal raised during the wait ends it, so the change has to come after
    // checkOutFirst() has returned.
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_TRUE(list.devices().empty());
}

TEST(VirtualDeviceFolder, RefusesFoldersThatAreNotSafelyOurs) {
    testing::PrivateRuntimeDir runtime;
    const QString folder = runtime.path() + "/varkel-hid";
    const QByteArray native = QFile::encodeName(folder);

    ASSERT_EQ(::mkdir(native.constData(), 0755), 0);  // open to others
    QString error;
    EXPECT_FALSE(EnsureVirtualDeviceFolder(&error));
    EXPECT_FALSE(error.isEmpty());
    ::chmod(native.constData(), 0700);
    // The same folder is accepted once its mode is 0700, so the mode alone caused the refusal.
    EXPECT_EQ(EnsureVirtualDeviceFolder(), folder);
    ::rmdir(native.constData());

    // The target is a real folder with mode 0700, which leaves the link itself as the reason to
    // refuse.
    ASSERT_TRUE(QDir(runtime.path()).mkdir("elsewhere"));
    ::chmod(QFile::encodeName(runtime.path() + "/elsewhere").constData(), 0700);
    ASSERT_TRUE(QFile::link(runtime.path() + "/elsewhere", folder));  // a symbolic link
    EXPECT_FALSE(EnsureVirtualDeviceFolder());
    // Removes the link and not its target, which frees the name for the next call.
    QFile::remove(folder);

    EXPECT_EQ(EnsureVirtualDeviceFolder(), folder);  // made fresh
    QFileInfo made(folder);
    EXPECT_TRUE(made.isDir());
    EXPECT_EQ(made.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST(VirtualDeviceFolder, FallsBackToTmpWithoutARuntimeFolder) {
    // Needed for its destructor, which puts back the variable overwritten below. For user id 1000
    // the expected path is /tmp/varkel-hid-1000.
    testing::PrivateRuntimeDir runtime;
    qputenv("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(VirtualDeviceFolderPath(), QStringLiteral("/tmp/varkel-hid-%1").arg(::getuid()));
}

}  // namespace
}  // namespace varkel::hid
