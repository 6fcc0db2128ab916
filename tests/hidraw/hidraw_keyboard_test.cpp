// The device link on the real path: the hidraw nodes, the libudev list and
// monitor and the poll() reader against the keyboard fixture, wired as the
// program wires them. The wire is compared with the in-process simulated
// keyboard's.
#include "support/keyboard_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <functional>

#include "device/keyboard_match.h"
#include "device/report_trace.h"
#include "support/link_rig.h"
#include "platform/hid/hidraw_backend.h"
#include "platform/hid/report_descriptor.h"

namespace varkel::testing {
namespace {

// The program's stack on the hidraw backend alone, with a trace.
struct HidrawRig : StackRig {
    // The rig keeps a reference to the fixture and its signal handlers capture `this`, so a test
    // declares the keyboard first and leaves the rig where it was built. Only the hidraw backend
    // is switched on, so no virtual device can stand in for the keyboard.
    explicit HidrawRig(KeyboardFixture& keyboard)
        : StackRig(hid::DeviceListOptions{.hidraw = true, .virtualDevices = false}, 2000), keyboard(keyboard) {
        startTrace();
        // Recording starts before connect() plugs the keyboard in, so wire() also holds the
        // requests made while connecting.
        keyboard.withModel([](sim::FirmwareModel& m) { m.setRecording(true); });
        QObject::connect(&connection, &device::KeyboardConnection::keyboardConnected, [this] { connected = true; });
        // A present keyboard alone does not set the flag; only keyboardConnected does. An absent
        // one clears it, so `connected` means read and still there.
        QObject::connect(&connection, &device::KeyboardConnection::connectionChanged,
                         [this](bool present) { connected = connected && present; });
    }
    // Plugs the keyboard in (if it is not) and waits until the connection
    // has read it.
    bool connect() {
        // The wait ends at once if `connected` is still true from an earlier connection. A test
        // that reconnects must have the flag cleared first, by the removal signal or by hand.
        keyboard.plug();
        list.enumerateNow();
        return WaitFor([&] { return connected; }, 10000);
    }
    std::vector<std::string> wire() {
        std::vector<std::string> result;
        keyboard.withModel([&](sim::FirmwareModel& m) { result = ShortWire(m.recorded()); });
        return result;
    }
    // Returns a copy taken inside withModel, so a test can compare it after the model has moved
    // on.
    DeviceImage keyboardImage() {
        DeviceImage image{};
        keyboard.withModel([&](sim::FirmwareModel& m) { image = m.image(); });
        return image;
    }
    KeyboardFixture& keyboard;
    bool connected = false;
};

// The keyboard's own brightness key: reports 0x01 and 0x72 follow.
void SetBrightnessOnTheKeyboard(KeyboardFixture& keyboard, uint8_t brightness) {
    keyboard.withModel([brightness](sim::FirmwareModel& m) {
        sim::LightingChange change;
        change.brightness = brightness;
        m.changeLighting(change);
    });
}

TEST(HidrawKeyboard, ListsBothInterfacesAndOpensOnlyTheVendorOne) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    // A device that is not the keyboard is plugged in as well, so the list holds a node that the
    // match has to turn down.
    keyboard.plugOtherDevice();
    HidrawRig rig(keyboard);
    ASSERT_TRUE(rig.connect());

    std::map<QString, hid::DeviceInfo> found;
    for (const hid::DeviceInfo& d : rig.list.devices()) found[d.path] = d;
    // The counts are asserted before the lookups because operator[] on the map would insert an
    // empty DeviceInfo for a missing path, and the checks below would then judge that instead.
    ASSERT_EQ(found.count(KeyboardFixture::kBootNode), 1u);
    ASSERT_EQ(found.count(KeyboardFixture::kVendorNode), 1u);
    ASSERT_EQ(found.count(KeyboardFixture::kOtherNode), 1u);
    const hid::DeviceInfo& vendor = found[KeyboardFixture::kVendorNode];
    EXPECT_EQ(vendor.vendorId, 0x3F1A);
    EXPECT_EQ(vendor.productId, 0x0B77);
    EXPECT_EQ(vendor.release, 0x0110);
    EXPECT_EQ(vendor.productName, QStringLiteral("Varkel Gaming Keyboard"));
    // The expected layout comes from parsing the simulated keyboard's own descriptor, so this
    // compares what the backend read from the node with the same parser's result.
    EXPECT_EQ(vendor.layout, hid::ParseReportLayout(sim::KeyboardReportDescriptor()));
    EXPECT_EQ(device::MatchKeyboard(vendor, 0x3F1A, 0x0B77), device::MatchResult::Keyboard);
    EXPECT_NE(device::MatchKeyboard(found[KeyboardFixture::kBootNode], 0x3F1A, 0x0B77), device::MatchResult::Keyboard);
    EXPECT_NE(device::MatchKeyboard(found[KeyboardFixture::kOtherNode], 0x3F1A, 0x0B77), device::MatchResult::Keyboard);

    for (const NodeOpen& open : keyboard.opens())
        EXPECT_EQ(open.node, "hidraw1") << open.node << " was opened with flags " << open.flags;
}

TEST(HidrawKeyboard, ConnectsWithTheSimulatedKeyboardsRequestsAndWritesNothing) {
    SKIP_WITHOUT_FIXTURE();
    // The in-process keyboard connects first and its wire is the reference: the hidraw path must
    // send the same requests in the same order.
    LinkRig simulated;
    ASSERT_TRUE(simulated.connect());

    KeyboardFixture keyboard;
    HidrawRig rig(keyboard);
    ASSERT_TRUE(rig.connect());
    const std::vector<std::string> wire = rig.wire();
    EXPECT_EQ(wire, simulated.wire());
    // rfind with position 0 matches only at the start of the string, so this counts the entries
    // beginning with 02, the command that opens a profile write.
    EXPECT_EQ(std::count_if(wire.begin(), wire.end(), [](const std::string& w) { return w.rfind("02", 0) == 0; }), 0);
    EXPECT_TRUE(rig.profiles.image() == rig.keyboardImage());
    EXPECT_TRUE(rig.connection.matrixValid());
    EXPECT_EQ(rig.connection.firmwareVersion(), QStringLiteral("1.10"));
}

TEST(HidrawKeyboard, WritesTheProfileAndThePreviewMapsByteForByte) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    HidrawRig rig(keyboard);
    ASSERT_TRUE(rig.connect());

    rig.profiles.EditEdited([](ProfileRecord& edited) {
        // Each map gets its own value at its own index, so maps that were swapped or written to
        // the wrong place would show. Map 2 has red[5 + 2] = 0x40 + 2, which is the red[7] == 0x42
        // checked below.
        for (int m = 0; m < kColourMapCount; ++m) edited.keyColours.maps[m].red[5 + m] = static_cast<uint8_t>(0x40 + m);
        edited.settings.block.brightness = 2;
    });
    ASSERT_TRUE(rig.profileCommands.Apply(false).done());
    const DeviceImage written = rig.keyboardImage();
    // The whole image is compared, not just the edited bytes, so a write that disturbed any other
    // area fails here too.
    EXPECT_EQ(std::memcmp(&written, &rig.profiles.image(), sizeof written), 0);
    EXPECT_EQ(written.colours.maps[2].red[7], 0x42);

    // Drops the requests of the connect and of Apply, so the loop below sees only what the
    // previews send.
    keyboard.withModel([](sim::FirmwareModel& m) { m.clearRecorded(); });
    rig.profiles.EditEdited([](ProfileRecord& r) {
        for (int m = 0; m < kColourMapCount; ++m) r.keyColours.maps[m].blue[1] = static_cast<uint8_t>(0x70 + m);
    });
    const ProfileRecord& edited = rig.profiles.edited();
    for (int m = 0; m < kColourMapCount; ++m) rig.sync.PreviewChange(device::KeyColourArea(m));
    keyboard.withModel([&](sim::FirmwareModel& model) {
        std::vector<int> maps;
        for (const sim::HostReport& r : model.recorded()) {
            if (r.kind != sim::HostReport::Kind::SetFeature) continue;
            // The first byte is the report id, and the ids of the colour maps start at 32: id 32
            // is map 0 and id 35 is map 3.
            const int m = r.bytes[0] - 32;
            maps.push_back(m);
            // One id byte and the 324 bytes of a map, 325 in all. The size and the range of `m`
            // are asserted before the memcmp, which would otherwise read past the report or index
            // outside the maps. A failed ASSERT leaves only this lambda.
            ASSERT_EQ(r.bytes.size(), 1u + 324u);
            ASSERT_TRUE(m >= 0 && m < kColourMapCount);
            EXPECT_EQ(std::memcmp(r.bytes.data() + 1, &edited.keyColours.maps[m], 324), 0) << "map " << m;
        }
        EXPECT_EQ(maps, (std::vector<int>{0, 1, 2, 3}));
    });
}

TEST(HidrawKeyboard, InputReportsArriveThroughTheBlockingReader) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    HidrawRig rig(keyboard);
    ASSERT_TRUE(rig.connect());
    int lightingReports = 0;
    // Connected after the rig has read the keyboard, so reports that came during the connect are
    // not counted.
    QObject::connect(&rig.link, &device::DeviceLink::lightingReported, [&] { ++lightingReports; });
    SetBrightnessOnTheKeyboard(keyboard, 1);
    ASSERT_TRUE(WaitFor([&] { return lightingReports == 1; }));
    // The brightness was changed on the keyboard and not by the program, so the current profile
    // can only have it from the report.
    EXPECT_EQ(rig.profiles.current().settings.block.brightness, 1);
}

TEST(HidrawKeyboard, RemovalEndsTheConnectionAndAnAddConnectsAgain) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    HidrawRig rig(keyboard);
    ASSERT_TRUE(rig.connect());
    keyboard.unplug();
    // The removal is noticed asynchronously, so the test waits for it before it checks that a
    // command answers Removed and that the list is empty.
    ASSERT_TRUE(WaitFor([&] { return !rig.connection.present(); }));
    EXPECT_EQ(rig.link.SendCommand(device::kGetState), device::CommandResult::Removed);
    EXPECT_TRUE(rig.list.devices().empty());
    ASSERT_TRUE(rig.connect());
}

TEST(HidrawKeyboard, RemovalDuringAWriteThenAnAddRewritesTheKeyboard) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    HidrawRig rig(keyboard);
    ASSERT_TRUE(rig.connect());
    rig.profiles.EditEdited([&](ProfileRecord& r) { r.keyColours.maps[3].green[9] = 0x5A; });
    // Arms the removal for an output report in the middle of the Apply below, which leaves the
    // keyboard's memory partly written.
    keyboard.unplugAtOutput(10);
    EXPECT_FALSE(rig.profileCommands.Apply(false).done());
    // Makes sure that Apply failed because of the planned removal and not for some other reason.
    ASSERT_TRUE(keyboard.unpluggedByFault());
    ASSERT_TRUE(WaitFor([&] { return !rig.connection.present(); }));

    // Cleared by hand so that connect() waits for the new connection and cannot return on the flag
    // of the old one.
    rig.connected = false;
    ASSERT_TRUE(rig.connect());
    EXPECT_EQ(rig.profiles.edited().keyColours.maps[3].green[9], 0x5A);
    // The rewrite may still be running when the connection is reported, so the edited byte is
    // waited for in the keyboard's memory.
    ASSERT_TRUE(WaitFor([&] { return rig.keyboardImage().colours.maps[3].green[9] == 0x5A; }));
    const DeviceImage stored = rig.keyboardImage();
    EXPECT_EQ(std::memcmp(&stored, &rig.profiles.image(), sizeof stored), 0);
}

TEST(HidrawKeyboard, OpenFailuresSayWhyInTheTrace) {
    SKIP_WITHOUT_FIXTURE();
    struct Case {
        int error;
        const char* says;
        bool noPermission;
    };
    for (const Case& c : {Case{EACCES, "permission denied", true}, Case{EBUSY, "busy", false}}) {
        SCOPED_TRACE(c.says);
        KeyboardFixture keyboard;
        // Set before the plug, so that the first attempt to open the node already fails.
        keyboard.failOpens(c.error);
        HidrawRig rig(keyboard);
        keyboard.plug();
        rig.list.enumerateNow();
        ASSERT_TRUE(WaitFor([&] { return rig.connection.cannotOpen(); }));
        EXPECT_EQ(rig.connection.noPermission(), c.noPermission);
        EXPECT_TRUE(rig.traced(QStringLiteral("keyboard /dev/hidraw1 cannot be opened: ") + c.says));
        // The udevadm hint belongs to the permission case alone: it must be traced for EACCES and
        // must be missing for EBUSY, where a rule would not help.
        EXPECT_EQ(rig.traced(QStringLiteral("udevadm")), c.noPermission);
        EXPECT_FALSE(rig.connection.present());
        for (const NodeOpen& open : keyboard.opens()) EXPECT_EQ(open.node, "hidraw1");
    }
}

// A vendor collection with input and output report 9 of `bytes` data bytes
// each; `cut` drops that many bytes from the end.
std::vector<uint8_t> VendorDescriptor(int bytes, size_t cut = 0) {
    // The count is stored low byte first and appears twice, for the input and the output report.
    // 4095 is 0x0FFF, so low is 0xFF and high is 0x0F.
    const auto low = static_cast<uint8_t>(bytes & 0xFF);
    const auto high = static_cast<uint8_t>(bytes >> 8);
    std::vector<uint8_t> d = {0x06, 0x19, 0xFF, 0x0A, 0x19, 0xFF, 0xA1, 0x01, 0x85, 0x09, 0x75, 0x08, 0x96, low, high,
                              0x09, 0x01, 0x81, 0x02, 0x96, low, high, 0x09, 0x01, 0x91, 0x02, 0xC0};
    // `cut` must not exceed the 27 bytes of the list, or the unsigned subtraction wraps. A cut of
    // 9 leaves 18 bytes, ending on 0x81 without the data byte that belongs to it, so the
    // descriptor breaks off inside an item.
    d.resize(d.size() - cut);
    return d;
}

TEST(HidrawKeyboard, BadDescriptorsAreListedButNeverTakenForTheKeyboard) {
    SKIP_WITHOUT_FIXTURE();
    struct Case {
        const char* what;
        std::vector<uint8_t> descriptor;
    };
    // The case names count the report id where there is data: 4095 data bytes and the id make the
    // 4096-byte report.
    const Case cases[] = {{"truncated", VendorDescriptor(63, 9)},
                          {"0-byte reports", VendorDescriptor(0)},
                          {"4096-byte reports", VendorDescriptor(4095)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardFixtureOptions options;
        options.vendorDescriptor = c.descriptor;
        KeyboardFixture keyboard(options);
        HidrawRig rig(keyboard);
        keyboard.plug();
        rig.list.enumerateNow();
        ASSERT_TRUE(WaitFor([&] { return rig.traced(QStringLiteral("device /dev/hidraw1 is not the keyboard: ")); }));
        EXPECT_FALSE(rig.connection.present());
        // The node is turned down from its listed details alone, so it must not have been opened
        // even once.
        EXPECT_TRUE(keyboard.opens().empty());
    }
}

// What a faulty node answers; each case ends in a trace line, never a crash
// or a hang, and a report that is not one is never taken.
TEST(HidrawKeyboard, FaultyNodesEndInATraceLine) {
    SKIP_WITHOUT_FIXTURE();
    struct Case {
        const char* what;
        std::function<void(KeyboardFixture&)> fault;
        // A part of the expected trace line, enough to tell this fault's ending from the others.
        const char* traced;
    };
    const Case cases[] = {
        // A report that cannot be written ends the keyboard's session.
        {"EIO on the 3rd write", [](KeyboardFixture& k) { k.failNth(NodeOp::Write, 3, EIO); },
         "0x03 read memory: removed"},
        {"ENODEV on the 1st write", [](KeyboardFixture& k) { k.failNth(NodeOp::Write, 1, ENODEV); },
         "0x01 get state: removed"},
        {"EIO on the 1st feature read", [](KeyboardFixture& k) { k.failRequest(HIDIOCGFEATURE(0), EIO); },
         "bytes asked) [failed]"},
        {"EIO on the 1st read", [](KeyboardFixture& k) { k.failNth(NodeOp::Read, 1, EIO); }, "keyboard removed"},
        {"short feature answers", [](KeyboardFixture& k) { k.shortenFeatureAnswers(1); },
         "feature 16 description [short: 7 of 8 bytes]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardFixture keyboard;
        HidrawRig rig(keyboard);
        // The fault is armed before the plug, so the 1st or 3rd operation is counted from the
        // start of the connection. Short answers lose one byte, hence 7 of 8 in the last case.
        c.fault(keyboard);
        keyboard.plug();
        rig.list.enumerateNow();
        ASSERT_TRUE(WaitFor([&] { return rig.traced(QString::fromLatin1(c.traced)); }, 10000));
    }
}

TEST(HidrawKeyboard, EmptyAndOverlongReadsAreTracedAndDropped) {
    SKIP_WITHOUT_FIXTURE();
    KeyboardFixture keyboard;
    HidrawRig rig(keyboard);
    ASSERT_TRUE(rig.connect());
    // Forgets the lines of the connect, so the matches below can only come from the reports sent
    // from here on.
    rig.lines.clear();
    keyboard.sendRawInput({});
    // The first byte is 9 and the rest are 0x11, which is why the trace line is looked for as 09
    // 11 11 11.
    std::vector<uint8_t> overlong(5000, 0x11);
    overlong[0] = 9;
    keyboard.sendRawInput(overlong);
    int lightingReports = 0;
    QObject::connect(&rig.link, &device::DeviceLink::lightingReported, [&] { ++lightingReports; });
    SetBrightnessOnTheKeyboard(keyboard, 3);
    // The reports behind the bad ones still arrive: the reader went on.
    ASSERT_TRUE(WaitFor([&] { return lightingReports == 1; }));
    EXPECT_TRUE(rig.connection.present());
    EXPECT_TRUE(rig.traced(QStringLiteral("in        | (not a command report) [ignored]")));
    // The start of the data and the ending are checked apart, because what the trace prints
    // between them for so long a report does not matter here.
    EXPECT_TRUE(std::any_of(rig.lines.begin(), rig.lines.end(), [](const QString& l) {
        return l.contains(QStringLiteral("in       09 11 11 11")) && l.endsWith(QStringLiteral("[ignored]"));
    }));
}

}  // namespace
}  // namespace varkel::testing
