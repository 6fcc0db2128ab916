// varkel-sim as a separate process, talked to through the virtual-HID socket
// with the program's own device list.
#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/hid/device_list.h"
#include "sim/memory_file.h"
#include "sim_test_support.h"
#include "support/qt_app.h"

namespace varkel::sim {
namespace {

using test::Command;
using varkel::testing::WaitFor;

// A selector is command, skip and count. Left-out fields become skip 0 and count -1, and "any"
// becomes command -1. A command above 255, a negative skip, a count of 0, a fourth field or text
// that is no number gives no selector.
TEST(SimOptions, ParsesAcknowledgementSelectorsAndAreas) {
    struct Case {
        const char* text;
        std::optional<std::array<int, 3>> selector;  // command, skip, count
    };
    const Case cases[] = {
        {"5", std::array{5, 0, -1}},      {"0x05,3", std::array{5, 3, -1}}, {"any,2,1", std::array{-1, 2, 1}},
        {"0x71,0,4", std::array{0x71, 0, 4}}, {"256", std::nullopt},       {"5,-1", std::nullopt},
        {"5,1,0", std::nullopt},          {"five", std::nullopt},           {"5,1,2,3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = ParseAckSelector(c.text);
        ASSERT_EQ(s.has_value(), c.selector.has_value());
        if (s) {
            EXPECT_EQ(s->command, (*c.selector)[0]);
            EXPECT_EQ(s->skip, (*c.selector)[1]);
            EXPECT_EQ(s->count, (*c.selector)[2]);
        }
    }
    EXPECT_EQ(ParseMemoryArea("colors"), MemoryArea::Colours);
    EXPECT_EQ(ParseMemoryArea("slot3"), MemoryArea::Slot3);
    EXPECT_EQ(ParseMemoryArea("slot4"), std::nullopt);
    EXPECT_EQ(ParseMemoryArea("Settings"), std::nullopt);
}

TEST(MemoryFile, KeepsTheImageAndRejectsDamagedFiles) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("state/kb.mem").toStdString();
    DeviceImage image = FirmwareModel::FactoryImage();
    image.slots[2].checksum.set(1);  // a keyboard may hold a damaged area; the file keeps it
    ASSERT_TRUE(SaveMemoryFile(path, image));
    // Saving creates the missing folder, and neither the group nor others may read it.
    EXPECT_EQ(QFileInfo(dir.filePath("state")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const auto loaded = LoadMemoryFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == image);

    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(100);
    file.write("x");
    file.close();
    EXPECT_FALSE(LoadMemoryFile(path)) << "one byte changed";
    file.resize(50);
    EXPECT_FALSE(LoadMemoryFile(path)) << "cut short";
    EXPECT_FALSE(LoadMemoryFile(dir.filePath("missing.mem").toStdString()));
}

// One varkel-sim process with its own runtime folder and memory file.
class SimProcessTest : public ::testing::Test {
protected:
    // Points XDG_RUNTIME_DIR at a private folder in this process too, since the device list runs
    // here while Start hands the same folder to the simulator. The old value is kept for TearDown.
    void SetUp() override {
        varkel::testing::CoreApp();
        ASSERT_TRUE(tmp_.isValid());
        QDir(tmp_.path()).mkdir("run");
        QFile::setPermissions(tmp_.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", tmp_.filePath("run").toLocal8Bit());
        socket_ = tmp_.filePath("run/varkel-hid/kb.sock");
        memory_ = tmp_.filePath("kb.mem");
    }

    // The device goes before the list it was checked out of, and both before the process is
    // killed. A simulator still running, as after a failed test, must not outlive its temporary
    // folder.
    void TearDown() override {
        device_.reset();
        list_.reset();
        if (sim_.state() != QProcess::NotRunning) {
            sim_.kill();
            sim_.waitForFinished(5000);
        }
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
    }

    // Needs VARKEL_PROGRAM_DIR to name the folder holding varkel-sim. A started process need not
    // be listening yet, so this also waits for the socket file, which Connect relies on. If that
    // wait fails, the simulator's error output becomes the message.
    void Start(QStringList extra = {}) {
        const QString program = QString::fromLocal8Bit(qgetenv("VARKEL_PROGRAM_DIR")) + "/varkel-sim";
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", tmp_.filePath("run"));
        sim_.setProcessEnvironment(env);
        sim_.setProcessChannelMode(QProcess::SeparateChannels);
        sim_.start(program, QStringList{"--name", "kb", "--state", memory_} + extra);
        ASSERT_TRUE(sim_.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(socket_); })) << sim_.readAllStandardError().toStdString();
    }

    void Connect() {
        hid::DeviceListOptions options;
        // Leaves out hidraw devices, so a real keyboard on the test machine cannot be the one
        // found.
        options.hidraw = false;
        list_ = std::make_unique<hid::DeviceList>(options);
        // Exactly one device must be listed once probing is over; checking out earlier could miss
        // the simulator.
        ASSERT_TRUE(WaitFor([&] { return !list_->probesPending() && list_->devices().size() == 1; }));
        device_ = list_->checkOutFirst([](const hid::DeviceInfo& d) {
            return d.vendorId == 0x3F1A && d.productId == 0x0B77 && d.release >= 0x110 &&
                   d.layout.usagePage == 0xFF19 && d.layout.usage == 0xFF19 && d.layout.inputLength == 64 &&
                   d.layout.outputLength == 64;
        });
        ASSERT_TRUE(device_);
        QObject::connect(device_.get(), &hid::HidDevice::inputReport, [this](const QByteArray& r) { inputs_.push_back(r); });
        QObject::connect(device_.get(), &hid::HidDevice::removed, [this] { removed_ = true; });
    }

    // Sends a command and waits for the report answering it.
    QByteArray Ask(const std::vector<uint8_t>& command) {
        // Counted before the write, so that a report received earlier cannot pass for the answer.
        // A timeout gives an empty array, as gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        const std::size_t before = inputs_.size();
        EXPECT_TRUE(device_->writeOutput(command));
        EXPECT_TRUE(WaitFor([&] { return inputs_.size() > before; }));
        return inputs_.size() > before ? inputs_[before] : QByteArray();
    }

    void Say(const char* line) {
        sim_.write(line);
        sim_.write("\n");
    }

    QTemporaryDir tmp_;
    QByteArray previousRuntime_;
    QString socket_;
    QString memory_;
    QProcess sim_;
    std::unique_ptr<hid::DeviceList> list_;
    std::unique_ptr<hid::HidDevice> device_;
    // Reports in order of arrival. Callers note the size before acting and then read the entry at
    // that index.
    std::vector<QByteArray> inputs_;
    bool removed_ = false;
};

TEST_F(SimProcessTest, AnswersOverTheSocketAndKeepsItsMemoryBetweenRuns) {
    Start();
    Connect();
    const auto description = device_->getFeature(16, 8);
    ASSERT_TRUE(description);
    // The first byte, 0x10, is report number 16. After two zeros come 6 LED rows, 0x12 = 18 LED
    // columns and a matrix of 6 by 0x15 = 21.
    EXPECT_EQ(description->toHex().toStdString(), "10000006120615" "00");

    const QByteArray state = Ask(Command(0x01));
    EXPECT_EQ(state.size(), 64);
    EXPECT_EQ(uint8_t(state[1]), 0x01);

    // P2 becomes Launch Program for slot 1, written as the program writes it.
    SlotBlock launch{};
    launch.block.functionType = 9;
    launch.block.functionCode = 76;
    launch.block.repeat = 1;
    launch.block.eventCount = 1;
    launch.block.events[0].set(0x3081);
    // Computed last, as it covers the whole block: a field set afterwards would no longer match
    // it.
    launch.checksum.set(Checksum16(reinterpret_cast<const uint8_t*>(&launch.block), sizeof launch.block));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&launch);
    EXPECT_EQ(uint8_t(Ask(Command(0x02))[1]), 0x02);
    // A report carries at most 59 data bytes, so the 256-byte slot goes out in five writes: four
    // of 59 at offsets 0, 59, 118 and 177, then 20 bytes at 236. Commands 0x02 and 0x07 are sent
    // around them.
    for (int offset = 0; offset < 256; offset += 59) {
        const int chunk = std::min(59, 256 - offset);
        const QByteArray ack = Ask(Command(0x04, static_cast<uint16_t>(0xA00 + offset), static_cast<uint8_t>(chunk),
                                           std::vector<uint8_t>(bytes + offset, bytes + offset + chunk)));
        EXPECT_EQ(uint8_t(ack[1]), 0x04);
        EXPECT_EQ(uint8_t(ack[2]), 0) << "accepted";
    }
    EXPECT_EQ(uint8_t(Ask(Command(0x07))[1]), 0x07);

    const std::size_t before = inputs_.size();
    Say("press P2");
    ASSERT_TRUE(WaitFor([&] { return inputs_.size() > before; }));
    EXPECT_EQ(uint8_t(inputs_[before][1]), 0x11);
    // Equal to the low byte of the event 0x3081 written into the slot.
    EXPECT_EQ(uint8_t(inputs_[before][2]), 0x81);

    Say("unplug");
    ASSERT_TRUE(WaitFor([&] { return removed_; }));
    // Unplugging takes the socket away while the process runs on and still accepts quit.
    EXPECT_FALSE(QFileInfo::exists(socket_));
    Say("quit");
    ASSERT_TRUE(sim_.waitForFinished(5000));
    EXPECT_EQ(sim_.exitCode(), 0);

    // A new run reads the slot back from the memory file.
    device_.reset();
    // Without these resets the old reports and the removed flag would carry over into the second
    // run.
    list_.reset();
    inputs_.clear();
    removed_ = false;
    Start();
    Connect();
    const QByteArray read = Ask(Command(0x03, 0xA00, 59));
    // Data in the reply starts at byte 5, the same place as in a command.
    EXPECT_EQ(read.mid(5, 59), QByteArray(reinterpret_cast<const char*>(bytes), 59));
}

TEST_F(SimProcessTest, ADamagedMemoryFileStartsFromTheFactoryMemory) {
    QFile file(memory_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    file.close();
    Start({"--damage", "slot1"});
    Connect();
    const auto settings = device_->getFeature(20, 167);
    ASSERT_TRUE(settings);
    const DeviceImage factory = FirmwareModel::FactoryImage();
    // Feature report 20 is its number followed by 166 bytes of settings, hence 167 and mid(1).
    EXPECT_EQ(settings->mid(1), QByteArray(reinterpret_cast<const char*>(&factory.settings), 166));
    // The slot's last two bytes, 254 and 255, hold its checksum, low byte first. It must differ
    // from the factory one because of --damage.
    const QByteArray slot1 = Ask(Command(0x03, 0xA00 + 254, 2));
    EXPECT_NE(uint16_t(uint8_t(slot1[5]) | uint8_t(slot1[6]) << 8), factory.slots[1].checksum.get());
}

TEST_F(SimProcessTest, GoesAwayAfterNReportsAndRemovesItsSocketOnTermination) {
    Start({"--go-away-after", "2"});
    Connect();
    // These two output reports use up the allowance of two; the second is still answered before
    // the keyboard goes.
    Ask(Command(0x02));
    Ask(Command(0x07));
    ASSERT_TRUE(WaitFor([&] { return removed_; }));
    EXPECT_FALSE(device_->writeOutput(Command(0x02)));
    EXPECT_FALSE(QFileInfo::exists(socket_));
    Say("plug");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(socket_); }));
    sim_.terminate();  // SIGTERM
    ASSERT_TRUE(sim_.waitForFinished(5000));
    // QProcess reports death by an unhandled signal as CrashExit, so NormalExit shows that the
    // simulator handled SIGTERM and left by itself.
    EXPECT_EQ(sim_.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(QFileInfo::exists(socket_));
}

}  // namespace
}  // namespace varkel::sim
