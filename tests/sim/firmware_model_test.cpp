/*
 * Drives the simulated keyboard directly, without an event loop: reports go in through
 * handleOutput, setFeature and getFeature, and answers collect in a queue until a test takes them.
 * Ask serves commands with exactly one answer, Reports the cases with none or several, and the
 * chunk helpers split longer areas into commands. Time is passed in as a number, so colours and
 * upload states can be checked without waiting. Tests that change memory mostly build a new model
 * for each case, because the image keeps its changes.
 */
#include "sim/firmware_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "sim/keyboard_layout.h"
#include "sim/led_renderer.h"
#include "sim_test_support.h"

namespace varkel::sim {
namespace {

using test::Command;

// The input reports the model queued, in order.
std::vector<std::vector<uint8_t>> Reports(FirmwareModel& model) {
    // Taking the events empties the queue, so plug and unplug events are dropped here. Tests that
    // look for those call takeEvents themselves.
    std::vector<std::vector<uint8_t>> out;
    for (auto& e : model.takeEvents())
        if (e.kind == FirmwareEvent::Kind::InputReport) out.push_back(e.report);
    return out;
}

// Sends one command and returns its single answer.
std::vector<uint8_t> Ask(FirmwareModel& model, const std::vector<uint8_t>& report) {
    // The queue has to be empty beforehand, or older answers would be counted with this one. A
    // missing answer is recorded as a failure and returned as an empty vector.
    EXPECT_TRUE(model.handleOutput(report));
    auto reports = Reports(model);
    EXPECT_EQ(reports.size(), 1u);
    return reports.empty() ? std::vector<uint8_t>{} : reports[0];
}

// Writes `bytes` at `address` in chunks of 59 as the host does; returns the
// chunk addresses and lengths the keyboard acknowledged.
std::vector<std::pair<uint16_t, int>> WriteChunked(FirmwareModel& model, uint8_t command, uint16_t address,
                                                   const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<uint16_t, int>> acked;
    for (std::size_t done = 0; done < bytes.size();) {
        // The last chunk takes what is left: 166 bytes go out as 59, 59 and 48.
        const int chunk = static_cast<int>(std::min<std::size_t>(59, bytes.size() - done));
        const std::vector<uint8_t> data(bytes.begin() + done, bytes.begin() + done + chunk);
        EXPECT_TRUE(model.handleOutput(Command(command, address, static_cast<uint8_t>(chunk), data)));
        // A refused or dropped acknowledgement adds no entry and the writing goes on, so a gap in
        // the returned addresses shows which chunk went unanswered.
        for (const auto& ack : Reports(model))
            if (ack[1] == command && ack[2] == kAckOk) acked.emplace_back(address, chunk);
        address = static_cast<uint16_t>(address + chunk);
        done += chunk;
    }
    return acked;
}

std::vector<uint8_t> ReadChunked(FirmwareModel& model, uint16_t address, int length) {
    std::vector<uint8_t> out;
    while (length > 0) {
        // An answer of 64 bytes starts with id, command, two address bytes and a length, which
        // leaves 59 for data.
        const int chunk = std::min(length, 59);
        const auto r = Ask(model, Command(cmd::kReadMemory, address, static_cast<uint8_t>(chunk)));
        EXPECT_EQ(r[1], cmd::kReadMemory);
        // The address comes back low byte first: 0x93B is 0x3B, then 0x09.
        EXPECT_EQ(r[2] | (r[3] << 8), address);
        EXPECT_EQ(r[4], chunk);
        // Takes just the bytes asked for; a last, shorter chunk leaves the rest of the report
        // unused.
        out.insert(out.end(), r.begin() + 5, r.begin() + 5 + chunk);
        address = static_cast<uint16_t>(address + chunk);
        length -= chunk;
    }
    return out;
}

// Steps of 7 run through all 256 byte values before repeating. Data shifted by one chunk of 59
// differs in every byte, since 59 * 7 = 413 is 157 modulo 256, so misplaced chunks cannot go
// unnoticed.
std::vector<uint8_t> Pattern(std::size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Copies the object's bytes as they lie in memory, so it suits plain structs whose layout is that
// of the keyboard's memory.
template <typename T>
std::vector<uint8_t> BytesOf(const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return {p, p + sizeof value};
}

TEST(FirmwareModel, StartsFromProfileZerosFactoryAreasWithValidChecksums) {
    FirmwareModel model;
    // The expected image is built from a reset profile record, not from FactoryImage, so the two
    // ways to the starting state are checked against each other.
    ProfileRecord record;
    ResetRecord(record, 0);
    DeviceImage expected{};
    CopyRecordToImage(record, expected);
    EXPECT_TRUE(model.image() == expected);
    EXPECT_TRUE(ImageChecksumsValid(model.image()));
    EXPECT_EQ(model.image().settings.block.activeLightSlot, 3);
}

TEST(FirmwareModel, EveryCommandIsAcknowledgedWithItsOwnCode) {
    struct Case {
        uint8_t command;
        uint16_t param;
        uint8_t length;
        uint8_t status;
    };
    // The accepted writes include two that end exactly at an area's end: 0x5F0 + 34 = 0x612 is
    // 0x100 + 1298, and 0x9EC + 20 = 0xA00 ends the first slot. Of the refused ones, 0x0A0 + 10
    // passes the settings end at 0x0A6, and 0xCF0 + 20 = 0xD04 passes the slots' end at 0xD00.
    const Case cases[] = {
        {cmd::kBeginWrite, 0, 0, kAckOk},          {cmd::kEndWrite, 0, 0, kAckOk},
        {cmd::kBeginPreview, 0, 0, kAckOk},        {cmd::kEndPreview, 0, 0, kAckOk},
        {cmd::kCommitPreview, 0, 0, kAckOk},       {cmd::kFactoryReset, 0, 0, kAckOk},
        {cmd::kWriteSettingsColours, 0x000, 4, kAckOk}, {cmd::kWriteSettingsColours, 0x5F0, 34, kAckOk},
        {cmd::kWriteSlots, 0x9EC, 20, kAckOk},
        // Outside the command's areas or reaching past an area's end: refused.
        {cmd::kWriteSettingsColours, 0x0A0, 10, kAckRefused}, {cmd::kWriteSettingsColours, 0x900, 4, kAckRefused},
        {cmd::kWriteSlots, 0x000, 4, kAckRefused},  {cmd::kWriteSlots, 0xCF0, 20, kAckRefused},
        {0x55, 0, 0, kAckRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << int(c.command) << " at " << c.param);
        FirmwareModel model;
        // 59 data bytes are sent whatever the case; the length field says how many of them count.
        const auto ack = Ask(model, Command(c.command, c.param, c.length, Pattern(59, 1)));
        ASSERT_EQ(ack.size(), 64u);
        EXPECT_EQ(ack[0], 9);
        EXPECT_EQ(ack[1], c.command);
        EXPECT_EQ(ack[2], c.status);
        if (c.status == kAckRefused) {
            // A refused write changes nothing, not even the part that would fit, such as the first
            // 6 bytes at 0x0A0.
            EXPECT_TRUE(model.image() == FirmwareModel::FactoryImage());
        }
    }
}

TEST(FirmwareModel, MemoryWrittenInChunksReadsBackByteForByte) {
    struct Area {
        uint8_t command;
        uint16_t address;
        std::size_t size;
        std::vector<std::pair<uint16_t, int>> chunks;
    };
    // Where the chunk list is empty, only the number of chunks and the data read back are checked.
    const Area areas[] = {
        {cmd::kWriteSettingsColours, 0x000, 166, {{0x000, 59}, {0x03B, 59}, {0x076, 48}}},
        {cmd::kWriteSettingsColours, 0x100, 1298, {}},
        {cmd::kWriteSlots, 0x900, 256, {{0x900, 59}, {0x93B, 59}, {0x976, 59}, {0x9B1, 59}, {0x9EC, 20}}},
        {cmd::kWriteSlots, 0x900, 1024, {}},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(testing::Message() << "area at " << a.address << ", " << a.size << " bytes");
        FirmwareModel model;
        const auto bytes = Pattern(a.size, static_cast<uint8_t>(a.size));
        const auto acked = WriteChunked(model, a.command, a.address, bytes);
        // Division rounded up: for 166 bytes (166 + 58) / 59 = 3, for 1298 bytes 1356 / 59 = 22.
        EXPECT_EQ(acked.size(), (a.size + 58) / 59);
        if (!a.chunks.empty()) {
            EXPECT_EQ(acked, a.chunks);
        }
        EXPECT_EQ(ReadChunked(model, a.address, static_cast<int>(a.size)), bytes);
    }
    // The areas in one piece through feature reports 20 and 21.
    FirmwareModel model;
    const auto settings = Pattern(166, 3);
    const auto colours = Pattern(1298, 9);
    WriteChunked(model, cmd::kWriteSettingsColours, 0x000, settings);
    WriteChunked(model, cmd::kWriteSettingsColours, 0x100, colours);
    // The length includes the report id in front: 166 + 1 and 1298 + 1.
    const auto f20 = model.getFeature(feature::kSettingsArea, 167);
    const auto f21 = model.getFeature(feature::kColourArea, 1299);
    ASSERT_TRUE(f20 && f21);
    EXPECT_EQ((*f20)[0], 20);
    EXPECT_EQ(std::vector<uint8_t>(f20->begin() + 1, f20->end()), settings);
    EXPECT_EQ((*f21)[0], 21);
    EXPECT_EQ(std::vector<uint8_t>(f21->begin() + 1, f21->end()), colours);
}

TEST(FirmwareModel, ReadsAreCappedAndUnmappedMemoryReadsErased) {
    FirmwareModel model;
    const auto settings = BytesOf(model.image().settings);
    auto r = Ask(model, Command(cmd::kReadMemory, 0x000, 200));
    // The answer's own length field tells the host that it got 59 bytes and not the 200 it asked
    // for.
    EXPECT_EQ(r[4], 59);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 5, r.end()), std::vector<uint8_t>(settings.begin(), settings.begin() + 59));
    // 0x0A0 to 0x0A5 are the end of the settings area, 0x0A6 on is a gap.
    r = Ask(model, Command(cmd::kReadMemory, 0x0A0, 10));
    // Unlike a write, a read across an area's end is answered: six stored bytes, then 0xFF for the
    // four in the gap.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r[5 + i], settings[0xA0 + i]);
    for (int i = 6; i < 10; ++i) EXPECT_EQ(r[5 + i], 0xFF);
}

TEST(FirmwareModel, GetStateAnswersWithTheFirst32SettingsBytes) {
    FirmwareModel model;
    const auto r = Ask(model, Command(cmd::kGetState));
    EXPECT_EQ(r[1], cmd::kGetState);
    const auto settings = BytesOf(model.image().settings);
    // This answer carries no address or length, so the settings begin at index 2 and not at 5 as
    // in a memory read.
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 2, r.begin() + 34), std::vector<uint8_t>(settings.begin(), settings.begin() + 32));
    EXPECT_TRUE(std::all_of(r.begin() + 34, r.end(), [](uint8_t b) { return b == 0; }));
}

TEST(FirmwareModel, IgnoresReportsThatAreNotCommands) {
    FirmwareModel model;
    auto wrongId = Command(cmd::kGetState);
    // Commands use report id 9.
    wrongId[0] = 8;
    EXPECT_FALSE(model.handleOutput(wrongId));
    std::vector<uint8_t> tooLong(65, 0);
    tooLong[0] = 9;
    tooLong[1] = cmd::kGetState;
    EXPECT_FALSE(model.handleOutput(tooLong));
    // Such reports get silence, whereas an unknown command under the right id is answered with a
    // refusal.
    EXPECT_FALSE(model.hasEvents());
    // A short report counts as padded with zeros.
    EXPECT_TRUE(model.handleOutput(std::vector<uint8_t>{9, cmd::kEndWrite}));
    EXPECT_EQ(Reports(model).at(0)[1], cmd::kEndWrite);
}

TEST(FirmwareModel, FeatureReportsAnswerWithTheirIdAndSize) {
    FirmwareModel model;
    struct Case {
        uint8_t id;
        int size;
    };
    // The sizes leave out the id byte, which is why one more is asked for below.
    for (const Case& c : {Case{16, 7}, Case{17, 256}, Case{18, 126}, Case{19, 324}, Case{20, 166}, Case{21, 1298},
                          Case{22, 1}}) {
        SCOPED_TRACE(int(c.id));
        const auto r = model.getFeature(c.id, c.size + 1);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->size(), static_cast<std::size_t>(c.size + 1));
        EXPECT_EQ((*r)[0], c.id);
        EXPECT_FALSE(model.getFeature(c.id, c.size)) << "a buffer too short for the report";
        EXPECT_TRUE(model.getFeature(c.id, c.size + 10)) << "a longer buffer gets the report";
    }
    const auto d = model.getFeature(16, 8);
    // The 6 and 18 at indexes 3 and 4 are the rows and columns of the LED grid used by the colour
    // planes.
    EXPECT_EQ(std::vector<uint8_t>(d->begin() + 3, d->begin() + 7), (std::vector<uint8_t>{6, 18, 6, 21}));
    EXPECT_FALSE(model.getFeature(23, 100));
    EXPECT_FALSE(model.getFeature(32, 325)) << "preview maps are written, not read";
    // Filling the vector with the id also sets its first byte. This report has the right id and
    // size, so it is refused because of the area it names.
    EXPECT_FALSE(model.setFeature(std::vector<uint8_t>(167, 20))) << "the settings area is read only";
    EXPECT_FALSE(model.setFeature(std::vector<uint8_t>(324, 32))) << "a preview map one byte short";
}

// A factory image with slot 1 active in place of slot 3, showing the given effect. Entry 2 of the
// parameters belongs to the static effect, so the yellow set here is meant for effect 2. The
// checksums are not worked out again.
DeviceImage StaticImage(uint8_t effect, uint8_t brightness) {
    DeviceImage image = FirmwareModel::FactoryImage();
    SettingsBlock& s = image.settings.block;
    s.activeLightSlot = 1;
    s.slotEffect[1] = effect;
    s.brightness = brightness;
    s.effectParams[2].colourIndex = 3;  // yellow
    return image;
}

// The planes hold 108 reds, then 108 greens, then 108 blues, row by row with 18 columns. Row 2,
// column 5 is position 41, so its colour is at 41, 149 and 257.
std::array<uint8_t, 3> LedAt(const std::array<uint8_t, 324>& planes, int row, int column) {
    const int p = row * 18 + column;
    return {planes[p], planes[108 + p], planes[216 + p]};
}

TEST(FirmwareModel, LiveColoursShowAStaticEffectAtTheBrightness) {
    // Brightness runs from 0 to 4 and scales 255 by quarters, rounded: 2 gives 127.5, so 128, and
    // 1 gives 63.75, so 64.
    const std::pair<uint8_t, uint8_t> cases[] = {{4, 255}, {2, 128}, {1, 64}, {0, 0}};
    for (auto [brightness, level] : cases) {
        FirmwareModel model(StaticImage(2, brightness));
        const auto r = model.getFeature(feature::kLedColours, 325, 12345);
        ASSERT_TRUE(r);
        std::array<uint8_t, 324> planes;
        std::copy(r->begin() + 1, r->end(), planes.begin());
        // Yellow is red and green at the same level with no blue, and a static effect shows it on
        // all 108 LEDs.
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 18; ++col)
                ASSERT_EQ(LedAt(planes, row, col), (std::array<uint8_t, 3>{level, level, 0})) << row << "," << col;
    }
    DeviceImage off = StaticImage(2, 4);
    // The brightness stays at 4, so the darkness can only come from the switch.
    off.settings.block.lightEnable = 0;
    const auto dark = FirmwareModel(off).liveLedColours(0);
    EXPECT_TRUE(std::all_of(dark.begin(), dark.end(), [](uint8_t b) { return b == 0; }));
}

TEST(FirmwareModel, CustomizeShowsTheActiveSlotsKeyMap) {
    DeviceImage image = StaticImage(8, 4);
    KeyColourMap& map = image.colours.maps[1];
    // The table counts LEDs from 1. Counted from 0, the low three bits are the row and the rest
    // the column: 26 would be row 2, column 3, which is position 2 * 18 + 3 = 39 in a plane.
    const auto led = KeyToLedTable()[40] - 1;  // key E
    const int p = (led & 7) * 18 + (led >> 3);
    map.red[p] = 0x12;
    map.green[p] = 0x34;
    map.blue[p] = 0x56;
    image.colours.maps[0].red[0] = 0xFF;  // another slot's map is not shown
    FirmwareModel model(image);
    const auto planes = model.liveLedColours(777);
    EXPECT_EQ(LedAt(planes, led & 7, led >> 3), (std::array<uint8_t, 3>{0x12, 0x34, 0x56}));
    EXPECT_EQ(LedAt(planes, 0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    // The sum over all planes equals this one key's three values, so no other LED is lit. The
    // start value is an int, so the bytes add up without wrapping.
    EXPECT_EQ(std::accumulate(planes.begin(), planes.end(), 0), 0x12 + 0x34 + 0x56);
}

TEST(FirmwareModel, MovingEffectsMoveWithTimeAndRepeatForTheSameTime) {
    for (uint8_t effect : {0, 1, 3, 4, 5, 6, 9, 10}) {
        SCOPED_TRACE(int(effect));
        FirmwareModel model(StaticImage(effect, 4));
        const auto a = model.liveLedColours(100);
        // The picture depends on the time passed in and not on how often it was asked for.
        EXPECT_EQ(a, model.liveLedColours(100));
        EXPECT_NE(a, model.liveLedColours(100 + EffectPeriodMs(3) / 3));
        EXPECT_EQ(a, model.liveLedColours(100 + EffectPeriodMs(3))) << "one period later it looks the same";
    }
}

// A preview map report with one value for all three colours of each LED. Id 32 is the map of slot
// 0, 33 that of slot 1, and so on.
std::vector<uint8_t> PreviewMap(uint8_t id, uint8_t value) {
    std::vector<uint8_t> r(325, value);
    r[0] = id;
    return r;
}

TEST(FirmwareModel, PreviewMapsShowWhileAPreviewIsOpenAndCommitKeepsThem) {
    FirmwareModel model(StaticImage(8, 4));  // slot 1 shows Customize
    // A copy, kept to compare with after the preview has been sent.
    const DeviceImage before = model.image();
    Ask(model, Command(cmd::kBeginPreview));
    ASSERT_TRUE(model.setFeature(PreviewMap(33, 0x40)));
    // The settings area written during the preview, with a stale checksum.
    SettingsArea previewed = before.settings;
    // Changing the brightness without working out the checksum again is what makes it stale.
    previewed.block.brightness = 2;
    const auto bytes = BytesOf(previewed);
    EXPECT_EQ(WriteChunked(model, cmd::kWriteSettingsColours, 0x000, bytes).size(), 3u);
    // This ends the sending, not the preview, which stays open until it is committed or dropped.
    Ask(model, Command(cmd::kEndPreview));

    EXPECT_TRUE(model.previewOpen());
    EXPECT_TRUE(model.image() == before) << "a preview does not touch the memory";
    const auto shown = model.liveLedColours(0);
    // Both previewed parts show: the grey 0x40 from the map, halved to 0x20 by the previewed
    // brightness 2 of 4.
    EXPECT_EQ(LedAt(shown, 2, 5), (std::array<uint8_t, 3>{0x20, 0x20, 0x20}));

    Ask(model, Command(cmd::kCommitPreview));
    EXPECT_FALSE(model.previewOpen());
    EXPECT_EQ(model.image().settings.block.brightness, 2);
    EXPECT_EQ(model.image().colours.maps[1].green[7], 0x40);
    // The settings came with a stale checksum, so a plain copy of the previewed bytes would fail
    // here.
    EXPECT_TRUE(ImageChecksumsValid(model.image())) << "the keyboard stores self-consistent areas";
    // Committing moves the preview into memory without changing what the LEDs show.
    EXPECT_EQ(model.liveLedColours(0), shown);
}

TEST(FirmwareModel, AProfileWriteOrFactoryResetEndsAPreview) {
    for (uint8_t ending : {cmd::kBeginWrite, cmd::kFactoryReset}) {
        FirmwareModel model(StaticImage(8, 4));
        Ask(model, Command(cmd::kBeginPreview));
        model.setFeature(PreviewMap(33, 0x40));
        Ask(model, Command(cmd::kEndPreview));
        Ask(model, Command(ending));
        EXPECT_FALSE(model.previewOpen());
        // Committing without an open preview is still acknowledged, as Ask expects one answer, but
        // it must not bring back the dropped map.
        Ask(model, Command(cmd::kCommitPreview));
        EXPECT_EQ(model.image().colours.maps[1].green[7], 0) << "nothing left to commit";
    }
    FirmwareModel model(StaticImage(8, 4));
    // Alters the first slot, so that the comparison after the reset has something to undo.
    WriteChunked(model, cmd::kWriteSlots, 0x900, Pattern(256, 1));
    Ask(model, Command(cmd::kFactoryReset));
    EXPECT_TRUE(model.image() == FirmwareModel::FactoryImage());
}

TEST(FirmwareModel, UploadStateReportsDoneAfterTheUploadTime) {
    FirmwareModel model;
    FirmwareFaults faults;
    faults.colourUploadMs = 20;
    model.setFaults(faults);
    // The last argument is the time in milliseconds. An upload begun at 1000 that takes 20 is
    // unfinished at 1010 and done at exactly 1020.
    model.setFeature(PreviewMap(32, 1), 1000);
    EXPECT_EQ(model.getFeature(22, 2, 1010)->at(1), 0);
    EXPECT_EQ(model.getFeature(22, 2, 1020)->at(1), 1);
    // A negative upload time means that the upload does not finish, however late the host asks.
    faults.colourUploadMs = -1;
    model.setFaults(faults);
    model.setFeature(PreviewMap(32, 1), 1000);
    EXPECT_EQ(model.getFeature(22, 2, 999999)->at(1), 0);
}

TEST(FirmwareModel, DropsAndDelaysTheChosenAcknowledgements) {
    FirmwareModel model;
    FirmwareFaults faults;
    // The selector holds a command, how many of its acknowledgements to pass over, and how many to
    // affect, with -1 for no limit. {.., 2, 1} drops just the third.
    faults.dropAcks = AckSelector{cmd::kWriteSettingsColours, 2, 1};
    faults.delayAcks = AckSelector{cmd::kEndWrite, 0, -1};
    faults.ackDelayMs = 300;
    model.setFaults(faults);
    const auto acked = WriteChunked(model, cmd::kWriteSettingsColours, 0x100, Pattern(1298, 0));
    // 1298 bytes make 22 chunks, and one acknowledgement is missing.
    EXPECT_EQ(acked.size(), 21u) << "the third chunk went unanswered";
    // The entry after the first two is the fourth chunk, since the one at 0x100 + 2 * 59 has no
    // acknowledgement.
    EXPECT_EQ(acked[2].first, 0x100 + 3 * 59);
    model.handleOutput(Command(cmd::kEndWrite));
    model.handleOutput(Command(cmd::kEndWrite));
    const auto events = model.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The model does not wait. It notes the delay in the event and leaves the waiting to whoever
    // delivers it.
    EXPECT_EQ(events[0].extraDelayMs, 300);
    EXPECT_EQ(events[1].extraDelayMs, 300);
    model.handleOutput(Command(cmd::kBeginWrite));
    EXPECT_EQ(model.takeEvents().at(0).extraDelayMs, 0);
}

TEST(FirmwareModel, GoesAwayAfterAnsweringNReports) {
    FirmwareModel model;
    FirmwareFaults faults;
    // Two reports are answered; the third write fails, and so do feature reads, until the keyboard
    // is plugged in again.
    faults.goAwayAfterReports = 2;
    model.setFaults(faults);
    EXPECT_TRUE(model.handleOutput(Command(cmd::kBeginWrite)));
    // Writes the single byte 7 at the start of the first slot, where the function type lies, to
    // check later that memory outlasts the unplugging.
    EXPECT_TRUE(model.handleOutput(Command(cmd::kWriteSlots, 0x900, 1, {7})));
    EXPECT_FALSE(model.handleOutput(Command(cmd::kEndWrite)));
    EXPECT_FALSE(model.getFeature(16, 8));
    const auto events = model.takeEvents();
    // The two answers stay in the queue ahead of the unplugging; the failed calls add nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].report[1], cmd::kWriteSlots);
    EXPECT_EQ(events[2].kind, FirmwareEvent::Kind::Unplugged);
    model.plug();
    EXPECT_EQ(model.takeEvents().at(0).kind, FirmwareEvent::Kind::Plugged);
    EXPECT_EQ(model.image().slots[0].block.functionType, 7) << "the memory survives";
    EXPECT_TRUE(model.handleOutput(Command(cmd::kEndWrite)));
    EXPECT_TRUE(model.handleOutput(Command(cmd::kEndWrite))) << "the fault ends with the unplugging";
}

TEST(FirmwareModel, DamagedAreaFailsTheChecksumTest) {
    for (MemoryArea area : {MemoryArea::Settings, MemoryArea::Colours, MemoryArea::Slot0, MemoryArea::Slot3}) {
        // A new model each time, so that one damaged area alone has to fail the test.
        FirmwareModel model;
        model.damageArea(area);
        EXPECT_FALSE(ImageChecksumsValid(model.image()));
    }
}

TEST(FirmwareModel, ProgrammableKeysReportTheComputersFunctions) {
    struct Case {
        uint8_t type;
        uint16_t event;
        std::optional<uint8_t> action;
    };
    // For the computer's functions listed here the reported action is the low byte of the event:
    // 0x3081 gives 0x81. The others give no action, either because of their type or because the
    // keyboard handles the event itself.
    const Case cases[] = {
        {9, 0x3081, 0x81}, {9, 0x30C3, 0xC3}, {9, 0x30F0, 0xF0}, {9, 0x30F1, 0xF1}, {9, 0x30F3, 0xF3},
        {9, 0x3004, std::nullopt},  // DPI cycle: the keyboard's own
        {9, 0x3007, std::nullopt},  // Shift
        {7, 0x1223, std::nullopt},  // www Home: a consumer key the keyboard sends itself
        {8, 0x0004, std::nullopt},  // a macro
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.event);
        DeviceImage image = FirmwareModel::FactoryImage();
        FunctionBlock& b = image.slots[1].block;
        b.functionType = c.type;
        b.eventCount = 1;
        b.events[0].set(c.event);
        FirmwareModel model(image);
        // The action is returned to the caller and also sent to the host, so both are compared.
        EXPECT_EQ(model.pressKey(1), c.action);
        const auto reports = Reports(model);
        if (c.action) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0][1], 0x11);
            EXPECT_EQ(reports[0][2], *c.action);
        } else {
            EXPECT_TRUE(reports.empty());
        }
    }
    FirmwareModel model;
    EXPECT_EQ(model.pressKey(0), std::nullopt) << "factory P1 is a consumer key";
    // There are slots 0 to 3, so 4 is past the last and does nothing.
    EXPECT_EQ(model.pressKey(4), std::nullopt);
}

TEST(FirmwareModel, LightingKeysReportTheStateThenTheChange) {
    FirmwareModel model;
    const uint64_t revision = model.imageRevision();
    // Sets brightness 2 and effect 3; fields without a value leave their settings as they are.
    ASSERT_TRUE(model.changeLighting(LightingChange{2, std::nullopt, 3, std::nullopt}));
    const auto reports = Reports(model);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0][1], cmd::kGetState);
    EXPECT_EQ(reports[0][2 + 2], 2) << "brightness";
    // Settings begin at index 2 of the report and the slot effects at settings byte 5, so slot 3's
    // effect is at 2 + 5 + 3 = 10.
    EXPECT_EQ(reports[0][2 + 5 + 3], 3) << "effect of the active slot 3";
    EXPECT_EQ(reports[1][1], cmd::kDataChanged);
    // A change made at the keyboard brings the checksum up to date, so a host that reads the
    // memory next finds it valid.
    EXPECT_TRUE(ImageChecksumsValid(model.image()));
    EXPECT_GT(model.imageRevision(), revision);

    // One past the highest brightness of 4; the next line is one past effect 10. An out-of-range
    // value refuses the change and sends no report, so the host is not told of something that did
    // not happen.
    EXPECT_FALSE(model.changeLighting(LightingChange{5, {}, {}, {}}));
    EXPECT_FALSE(model.changeLighting(LightingChange{{}, {}, 11, {}}));
    EXPECT_FALSE(model.changeLighting(LightingChange{{}, 4, {}, {}}));
    EXPECT_FALSE(model.hasEvents());
    EXPECT_EQ(model.image().settings.block.brightness, 2);
}

TEST(FirmwareModel, RecordsWhatTheHostSentWhenAsked) {
    FirmwareModel model;
    model.handleOutput(Command(cmd::kGetState));
    // Recording is off at first, and switching it on does not bring back earlier reports.
    EXPECT_TRUE(model.recorded().empty());
    model.setRecording(true);
    model.handleOutput(Command(cmd::kEndWrite));
    model.getFeature(16, 8);
    model.setFeature(PreviewMap(34, 9));
    ASSERT_EQ(model.recorded().size(), 3u);
    EXPECT_EQ(model.recorded()[0].bytes, Command(cmd::kEndWrite));
    EXPECT_EQ(model.recorded()[1].kind, HostReport::Kind::GetFeature);
    // For a feature read the record keeps the length the host asked for; for the writes it keeps
    // the bytes sent.
    EXPECT_EQ(model.recorded()[1].length, 8);
    EXPECT_EQ(model.recorded()[2].bytes, PreviewMap(34, 9));
}

}  // namespace
}  // namespace varkel::sim
