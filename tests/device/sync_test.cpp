// Connection and profile synchronisation against the firmware model
// in-process, asserting on what reached the keyboard.
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <optional>

#include "device/report_trace.h"
#include "keys/assign_function.h"
#include "macros/macro_file.h"
#include "macros/macro_record.h"
#include "profiles/settings_file.h"

namespace varkel::device {
// For the failure messages of the tests.
void PrintTo(const JobResult& result, std::ostream* out) {
    // Indexed by the enumerator's value, so the names must stay in the order of JobOutcome, and a
    // new outcome needs an entry here.
    static const char* const kOutcomes[] = {"Done", "Queued", "Failed"};
    *out << kOutcomes[static_cast<int>(result.outcome)] << " (" << CommandResultName(result.failure) << ")";
}
}  // namespace varkel::device

namespace varkel::testing {
namespace {

using Wire = std::vector<std::string>;

// Joins partial lists into one expected list. The tests compare whole lists, so order and absence
// of other traffic are checked too.
Wire Concat(std::initializer_list<Wire> parts) {
    Wire all;
    for (const Wire& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// What a connection reads: the description, the state, the two areas as
// feature reports and the slot area in 18 commands.
Wire ConnectionReads() {
    // The names beginning with get are feature reports and the two-digit ones are commands. Tests
    // that compare commands() see this same sequence without the feature reports.
    return Concat({{"get16", "get17", "get19", "get18", "01", "get20", "get21"}, SlotAreaReads()});
}

// Builds the value a failed job should return, with the result of the command that made it fail.
device::JobResult Failed(device::CommandResult result) { return {device::JobOutcome::Failed, result}; }

// Recomputes a slot's checksum after a test has changed its block. Without this the slot would
// also count as damaged, and the test would no longer show the one condition it is about.
void SealSlot(DeviceImage& image, int k) {
    image.slots[k].checksum.set(Checksum16(reinterpret_cast<const uint8_t*>(&image.slots[k].block), sizeof(FunctionBlock)));
}

TEST(Connection, CleanImageIsReadAndNothingWritten) {
    LinkRig rig;
    QSignalSpy changed(&rig.connection, &device::KeyboardConnection::connectionChanged);
    ASSERT_TRUE(rig.connect());
    EXPECT_EQ(rig.wire(), ConnectionReads());
    EXPECT_TRUE(rig.connection.matrixValid());
    // One signal for the whole connection, with the firmware version as its second argument.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("1.10"));
    EXPECT_TRUE(rig.profiles.image() == sim::FirmwareModel::FactoryImage());
    // The applied key repeat is the current profile's (factory: 1 and 31).
    EXPECT_EQ(rig.profiles.appliedRepeat().delay, 1);
    EXPECT_EQ(rig.profiles.appliedRepeat().speed, 31);
}

TEST(Connection, AKeyboardThatCannotBeOpenedIsNamedInTheTraceWithTheReason) {
    LinkRig rig;
    std::vector<QString> lines;
    device::ReportTrace trace([&](const QString& line) { lines.push_back(line); });
    rig.link.setTrace(&trace);
    // The open fails with this errno, and the trace is expected to put it into words next to the
    // device path and the name of the rules file.
    rig.backend->refuseOpenWith = EACCES;
    EXPECT_FALSE(rig.connect());
    // One failed attempt gives one line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("cannot be opened: permission denied")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("70-varkel.rules")));
    EXPECT_TRUE(lines[0].contains(sim::SimulatedKeyboardInfo().path));
    // Once access is given, the next device change connects.
    rig.backend->refuseOpenWith = 0;
    EXPECT_TRUE(rig.connect());
    // The trace is destroyed before the rig, which was declared earlier, so the link must be
    // detached from it.
    rig.link.setTrace(nullptr);
}

TEST(Connection, DamagedAreaIsWrittenBack) {
    LinkRig rig;
    rig.model.damageArea(sim::MemoryArea::Colours);
    ASSERT_TRUE(rig.connect());
    Wire colourWrites;
    char text[32];
    // The expected chunks are worked out here independently of the code under test. 22 * 59 is
    // exactly 1298, so the last chunk, at offset 1239, is a full one too.
    for (int offset = 0; offset < 1298; offset += 59) {
        std::snprintf(text, sizeof text, "05@%03x/%d", 0x100 + offset, std::min(59, 1298 - offset));
        colourWrites.emplace_back(text);
    }
    ASSERT_EQ(colourWrites.size(), 22u);
    // The reads come first and complete. Then the damaged area alone is written, between 0x02 and
    // 0x07; settings and slots are left alone.
    EXPECT_EQ(rig.wire(), Concat({ConnectionReads(), {"02"}, colourWrites, {"07"}}));
    EXPECT_TRUE(ImageChecksumsValid(rig.model.image()));
}

TEST(Connection, SlotBlockWithoutFunctionCodeGetsItAndOnlyThatBlockIsWritten) {
    LinkRig rig;
    DeviceImage image = sim::FirmwareModel::FactoryImage();
    ASSERT_NE(image.slots[2].block.functionCode, 0);
    const uint8_t code = image.slots[2].block.functionCode;
    // The code is removed and the slot sealed again, so the checksum is right and the missing code
    // is the only reason for a write.
    image.slots[2].block.functionCode = 0;
    SealSlot(image, 2);
    rig.model.setImage(image);
    ASSERT_TRUE(rig.connect());
    // Slot 2 starts at 0x900 + 2 * 256 = 0xB00, and its 256 bytes go out as four chunks of 59 and
    // one of 20. The other three slots are not sent.
    EXPECT_EQ(rig.commands(),
              Concat({{"01"}, SlotAreaReads(), {"02", "04@b00/59", "04@b3b/59", "04@b76/59", "04@bb1/59", "04@bec/20", "07"}}));
    EXPECT_EQ(rig.model.image().slots[2].block.functionCode, code);
    EXPECT_TRUE(ImageChecksumsValid(rig.model.image()));
}

// Builds a macro block on top of the template, so fields not set here keep the template's values.
// The event count is stored in one byte and must match the events written.
FunctionBlock MacroBlock(std::initializer_list<uint16_t> events, uint8_t repeat = 1) {
    FunctionBlock block = MacroTemplate();
    block.repeat = repeat;
    block.eventCount = static_cast<uint8_t>(events.size());
    int i = 0;
    for (uint16_t e : events) block.events[i++].set(e);
    return block;
}

TEST(Connection, MacroFoundOnTheKeyboardIsAddedToTheMacroFile) {
    LinkRig rig;
    DeviceImage image = sim::FirmwareModel::FactoryImage();
    // Slots 1 and 3 get different events, so they must become two entries in the library, named in
    // slot order.
    image.slots[1].block = MacroBlock({0x8041, 0x0032, 0x0041});
    SealSlot(image, 1);
    image.slots[3].block = MacroBlock({0x8042, 0x0042});
    SealSlot(image, 3);
    rig.model.setImage(image);
    ASSERT_TRUE(rig.connect());

    // Files are written by the store with a delay, so it is flushed before a file is read back.
    rig.store.flush();
    const MacroFileContents file = ReadMacroFile(MacroFilePath(rig.folder.path()));
    ASSERT_TRUE(file.valid());
    ASSERT_EQ(file.count(), 2);
    EXPECT_EQ(file.macros()[0].header.name.text(), u"[00000]");
    EXPECT_EQ(file.macros()[1].header.name.text(), u"[00001]");
    // The library takes the block byte for byte as it was on the keyboard.
    EXPECT_EQ(std::memcmp(&file.macros()[0].block, &image.slots[1].block, sizeof(FunctionBlock)), 0);
    // The slot holds the library record; the profile file has it too.
    rig.store.flush();
    const auto stored = ReadProfileFile(ProfileFilePath(rig.folder.path(), 0));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->slots[1].header.name.text(), u"[00000]");
    EXPECT_EQ(stored->slots[3].header.name.text(), u"[00001]");
    // Nothing needed writing back.
    for (const std::string& c : rig.commands()) EXPECT_NE(c, "02");
}

TEST(Connection, KnownMacroReplacesTheSlotWithTheLibraryRecord) {
    LinkRig rig;
    rig.macros.loadMacroFile(false);
    // A new macro is edited through the working record: fill its block, rename the row, then save
    // the file.
    const int row = rig.macros.addMacro();
    rig.macros.workingRecord.block = MacroBlock({0x8041, 0x0041}, 5);
    rig.macros.renameMacro(row, u"Fire");
    rig.macros.saveMacroFile();

    DeviceImage image = sim::FirmwareModel::FactoryImage();
    // The events decide whether a macro is known, not the repeat count. The keyboard's 2 therefore
    // gives way to the library's 5, and no second entry is added.
    image.slots[2].block = MacroBlock({0x8041, 0x0041}, 2);  // same events, other repeat
    SealSlot(image, 2);
    rig.model.setImage(image);
    ASSERT_TRUE(rig.connect());
    const FunctionRecord& slot = rig.profiles.profile(0).slots[2];
    EXPECT_EQ(slot.header.name.text(), u"Fire");
    EXPECT_EQ(slot.block.repeat, 5);
    rig.store.flush();
    EXPECT_EQ(ReadMacroFile(MacroFilePath(rig.folder.path())).count(), 1);
}

// Starts from a connected keyboard with the factory image. The traffic of the connection is
// cleared, so a test sees only what it caused itself. This is done in SetUp because a failed
// ASSERT there keeps the test body from running.
struct ConnectedRig : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(rig.connect());
        rig.model.clearRecorded();
    }
    LinkRig rig{300};
};

TEST_F(ConnectedRig, ApplyWithNothingChangedSendsBeginAndEndOnly) {
    (void)rig.profileCommands.Apply(false);
    // The write is still opened and closed when no area differs from what the keyboard holds.
    EXPECT_EQ(rig.wire(), (Wire{"02", "07"}));
}

TEST_F(ConnectedRig, ApplyAfterOneKeyColourSendsExactlyTheColourArea) {
    rig.profiles.EditEdited([&](ProfileRecord& r) { r.keyColours.maps[0].red[5] = 0x40; });
    (void)rig.profileCommands.Apply(false);
    const auto out = rig.outputs();
    // Begin, 22 chunks of colours and end. The write works by area, so one changed byte sends all
    // 1298.
    ASSERT_EQ(out.size(), 24u);
    EXPECT_EQ(out.front()[1], device::kBeginProfileWrite);
    EXPECT_EQ(out.back()[1], device::kEndProfileWrite);
    const ColourArea& area = rig.profiles.edited().keyColours;
    // The checksum covers the 1296 bytes of the maps; the other two bytes of the area are the
    // checksum itself. It has to be up to date in the record before the area is sent.
    EXPECT_EQ(area.checksum.get(), Checksum16(reinterpret_cast<const uint8_t*>(area.maps), 1296));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&area);
    for (int i = 0; i < 22; ++i) {
        const int offset = 59 * i;
        const int n = std::min(59, 1298 - offset);
        // Whole reports are compared, so the header and the bytes after the data are checked along
        // with the data.
        const auto expected = device::BuildCommandReport(device::kWriteMemory, static_cast<uint16_t>(0x100 + offset), n,
                                                         {bytes + offset, static_cast<std::size_t>(n)});
        EXPECT_EQ(out[1 + i], std::vector<uint8_t>(expected.begin(), expected.end())) << "chunk " << i;
    }
    EXPECT_EQ(rig.model.image().colours.maps[0].red[5], 0x40);
}

TEST_F(ConnectedRig, SelectingStoresTheCurrentProfileAndSavesAllFiles) {
    // Showing a profile only selects what is edited. It becomes the current one with the Apply
    // that follows, and the settings file then holds its zero-based number.
    ASSERT_TRUE(rig.profiles.ShowProfile(3));
    rig.profiles.ChangeAsLoaded(3, [&](ProfileRecord& r) { r.name.setText(u"Raid"); });
    (void)rig.profileCommands.Apply(false);
    EXPECT_EQ(rig.profiles.currentProfile(), 3);
    rig.store.flush();
    SettingsDocument settings;
    ASSERT_TRUE(settings.load(rig.folder / kSettingsFileName));
    EXPECT_EQ(settings.value("CurrentProfile"), "3");
    EXPECT_EQ(ReadProfileFile(ProfileFilePath(rig.folder.path(), 3))->name.text(), u"Raid");
}

TEST_F(ConnectedRig, PreviewOfAnotherProfileSendsNothingUntilItIsCurrent) {
    ASSERT_TRUE(rig.profiles.ShowProfile(1));
    // Profile 1 is shown but profile 0 is current, so the change must not reach the keyboard. It
    // is remembered in bit 0 of the dirty mask.
    rig.sync.PreviewChange(device::PreviewArea::Settings);
    EXPECT_TRUE(rig.wire().empty());
    EXPECT_EQ(rig.sync.previewDirty() & 1, 1);
    ASSERT_TRUE(rig.profiles.ShowProfile(0));
    // This asks for a colour map only, yet the settings go out as well, because their bit was
    // still set from before. They take three chunks: 59 + 59 + 48 = 166 bytes.
    rig.sync.PreviewChange(device::KeyColourArea(0));
    EXPECT_EQ(rig.wire().front(), "21");
    const Wire w = rig.wire();
    EXPECT_EQ(Wire(w.begin(), w.begin() + 5), (Wire{"21", "05@000/59", "05@03b/59", "05@076/48", "set32"}));
    EXPECT_EQ(w.back(), "22");
    // Once sent, the areas are no longer marked, while the preview itself stays open on the
    // keyboard.
    EXPECT_EQ(rig.sync.previewDirty(), 0);
    EXPECT_TRUE(rig.model.previewOpen());
}

TEST_F(ConnectedRig, ClosingCommitsAPreviewOnceAndThenSendsNothing) {
    rig.sync.PreviewChange(device::PreviewArea::Settings);
    rig.model.clearRecorded();
    // Called quietly, the commit is a single command with nothing read back; the next test shows
    // the other form.
    rig.sync.CommitPreview(true);
    EXPECT_EQ(rig.wire(), (Wire{"23"}));
    rig.model.clearRecorded();
    // The commit alone does not end the preview state; a full write does.
    (void)rig.sync.WriteProfileToDevice(false);
    rig.model.clearRecorded();
    // The full write has ended the preview, so even a commit that is not quiet has nothing to
    // send.
    rig.sync.CommitPreview(false);
    EXPECT_TRUE(rig.wire().empty());
}

TEST_F(ConnectedRig, NonQuietCommitReadsTheKeyboardBack) {
    rig.sync.PreviewChange(device::PreviewArea::Settings);
    rig.model.clearRecorded();
    // The interface is disabled while the keyboard is read back and enabled again afterwards,
    // which gives exactly two signals in that order.
    QSignalSpy enabled(&rig.sync, &device::ProfileSync::interfaceEnabledChanged);
    rig.sync.CommitPreview(false);
    EXPECT_EQ(rig.commands(), Concat({{"23", "01"}, SlotAreaReads()}));
    ASSERT_EQ(enabled.count(), 2);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
    EXPECT_TRUE(enabled.at(1).at(0).toBool());
}

TEST_F(ConnectedRig, DataChangeDuringAWriteIsReadAfterTheWrite) {
    // The timer fires inside the first wait of the write, so the keyboard reports its change while
    // commands are still going out.
    QTimer::singleShot(0, &rig.app, [&] {
        sim::LightingChange change;
        change.brightness = 2;
        rig.model.changeLighting(change);
        rig.backend->opened()->pumpModel();
    });
    (void)rig.sync.WriteProfileToDevice(true);
    const Wire during = rig.commands();
    // The write ends with 0x07 and no state request in between. Reading in the middle of it would
    // fetch a mixture of old and new areas.
    ASSERT_EQ(during.back(), "07");
    EXPECT_EQ(std::count(during.begin(), during.end(), "01"), 0);
    // The change is not lost: the timer keeps the re-read pending until the write is over.
    EXPECT_TRUE(rig.sync.TimerDeviceDataChange.isActive());
    ASSERT_TRUE(WaitFor([&] { return rig.commands().size() > during.size() + 1; }));
    ASSERT_TRUE(WaitFor([&] { return !rig.link.busy() && !rig.sync.TimerDeviceDataChange.isActive(); }));
    const Wire after = rig.commands();
    // The first command after the write is the state request that opens the re-read.
    EXPECT_EQ(after[during.size()], "01");
}

TEST_F(ConnectedRig, RemovalInTheMiddleOfAWriteStopsSendingAndDisconnects) {
    QSignalSpy changed(&rig.connection, &device::KeyboardConnection::connectionChanged);
    QSignalSpy closeWindow(&rig.connection, &device::KeyboardConnection::closeWindowRequested);
    sim::FirmwareFaults faults;
    // The six reports are the begin command, three chunks of settings and two of colours, as the
    // list below shows.
    faults.goAwayAfterReports = 6;  // counted from now
    rig.model.setFaults(faults);
    EXPECT_EQ(rig.sync.WriteProfileToDevice(true), Failed(device::CommandResult::Removed));
    // Nothing follows the sixth report, not even the 0x07 that closes a write after other
    // failures.
    EXPECT_EQ(rig.commands(), (Wire{"02", "05@000/59", "05@03b/59", "05@076/48", "05@100/59", "05@13b/59"}));
    // The disconnection is handled through the event loop after the write has returned, so the
    // signal has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return closeWindow.count() == 1; }));
    EXPECT_FALSE(rig.connection.present());
    EXPECT_FALSE(changed.last().at(0).toBool());
    // Plugged in again, it is connected again.
    rig.model.plug();
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return rig.connection.present(); }));
}

TEST_F(ConnectedRig, UnacknowledgedWriteIsGivenUpTheRestSkippedAndTheWriteClosed) {
    sim::FirmwareFaults faults;
    // The second number is how many such commands pass before the fault sets in. Here it is 0, so
    // the first memory write loses its answer; the refusal test below uses 2 for the third.
    faults.dropAcks = {device::kWriteMemory, 0, 1};
    rig.model.setFaults(faults);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rig.sync.WriteProfileToDevice(true), Failed(device::CommandResult::TimedOut));
    EXPECT_GE(clock.elapsed(), 295);
    // After the lost answer no further chunk is sent, but the write is still closed so the
    // keyboard is not left inside it.
    EXPECT_EQ(rig.commands(), (Wire{"02", "05@000/59", "07"}));
    // The image holds what should be on the keyboard.
    EXPECT_EQ(std::memcmp(&rig.profiles.image().colours, &rig.profiles.edited().keyColours, sizeof(ColourArea)), 0);
}

TEST_F(ConnectedRig, ARefusedChunkFailsTheWriteAndTheNextWriteSendsTheAreaAgain) {
    rig.profiles.EditEdited([&](ProfileRecord& r) { r.keyColours.maps[2].green[9] = 0x33; });
    sim::FirmwareFaults faults;
    faults.refuseAcks = {device::kWriteMemory, 2, 1};  // the third colour chunk
    rig.model.setFaults(faults);
    // Two chunks were accepted and the third refused. The job reports the refusal rather than the
    // success of the closing command.
    EXPECT_EQ(rig.profileCommands.Apply(false), Failed(device::CommandResult::Refused));
    EXPECT_EQ(rig.commands(), (Wire{"02", "05@100/59", "05@13b/59", "05@176/59", "07"}));

    rig.model.setFaults({});
    rig.model.clearRecorded();
    // Nothing changed since, yet the colour area was not confirmed.
    EXPECT_TRUE(rig.profileCommands.Apply(false).done());
    const Wire w = rig.commands();
    // All 22 chunks go out again, including the two that were accepted, because confirmation is
    // kept for the area as a whole.
    EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const std::string& c) { return c.rfind("05@", 0) == 0; }), 22);
    EXPECT_EQ(std::memcmp(&rig.model.image().colours, &rig.profiles.edited().keyColours, sizeof(ColourArea)), 0);
    rig.model.clearRecorded();
    EXPECT_TRUE(rig.profileCommands.Apply(false).done());
    // After one complete write the area counts as confirmed, and a third Apply sends only begin
    // and end.
    EXPECT_EQ(rig.commands(), (Wire{"02", "07"}));
}

// A full write is 47 commands: 0x02, 3 + 22 + 20 memory writes, 0x07. The
// keyboard goes away after answering each of them in turn.
TEST(UnplugDuringAFullWrite, EveryPointLeavesTheFilesWholeAndTheNextConnectionWritesTheProfile) {
    for (int point = 1; point <= 47; ++point) {
        SCOPED_TRACE(point);
        LinkRig rig;  // the full 5000 ms time-out: a removal must not wait it out
        ASSERT_TRUE(rig.connect());
        // One edit lies in the settings and one in the colours, so the break can fall before,
        // between or after the two.
        rig.profiles.EditEdited([&](ProfileRecord& edited) {
            edited.settings.block.brightness = 2;
            edited.keyColours.maps[1].blue[4] = 0x5C;
        });
        sim::FirmwareFaults faults;
        faults.goAwayAfterReports = point;
        rig.model.setFaults(faults);
        rig.model.clearRecorded();
        QElapsedTimer clock;
        clock.start();
        // At point 47 the keyboard answers the last command before it goes, so that write counts
        // as done. At every earlier point an answer is missing and the job fails.
        EXPECT_EQ(rig.profileCommands.Apply(true).done(), point == 47);
        // Staying under the time-out of 5000 ms shows that the removal ended the wait.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(static_cast<int>(rig.commands().size()), point);
        ASSERT_TRUE(WaitFor([&] { return !rig.connection.present(); }));

        rig.store.flush();
        // All profile files must still be readable, wherever the write was broken off.
        for (int i = 0; i < kProfileCount; ++i) EXPECT_TRUE(ReadProfileFile(ProfileFilePath(rig.folder.path(), i))) << i;

        rig.model.setFaults({});
        rig.model.plug();
        rig.backend->pump();
        // Being present is not enough: the rewrite runs as a job, so the link must also have
        // nothing left to do.
        ASSERT_TRUE(WaitFor([&] { return rig.connection.present() && rig.link.idle(); }));
        const ProfileRecord& profile = rig.profiles.profile(0);
        EXPECT_EQ(profile.settings.block.brightness, 2);
        EXPECT_EQ(profile.keyColours.maps[1].blue[4], 0x5C);
        const DeviceImage& keyboard = rig.model.image();
        // The checksums show that no area was left half written, and the two comparisons below
        // that it is the profile's content and not an older one.
        EXPECT_TRUE(ImageChecksumsValid(keyboard));
        EXPECT_EQ(std::memcmp(&keyboard.settings, &profile.settings, sizeof(SettingsArea)), 0);
        EXPECT_EQ(std::memcmp(&keyboard.colours, &profile.keyColours, sizeof(ColourArea)), 0);
        rig.store.flush();
        EXPECT_EQ(ReadProfileFile(ProfileFilePath(rig.folder.path(), 0))->keyColours.maps[1].blue[4], 0x5C);
    }
}

// A profile key switches to profile 2 and the keyboard goes in the middle of
// that write. Connecting again makes the user's chosen profile current, and
// that profile is what the rewrite puts back, though profile 2 is still the
// one shown: the keyboard never holds another profile than the current one,
// whose next read would take that profile's areas as its own.
TEST(UnplugDuringAFullWrite, TheRewriteOnTheNextConnectionWritesTheProfileBeingWrittenNotTheShownOne) {
    LinkRig rig;
    ASSERT_TRUE(rig.connect());
    rig.profiles.ChangeAsLoaded(1, [&](ProfileRecord& r) { r.keyColours.maps[0].red[7] = 0x6E; });
    sim::FirmwareFaults faults;
    // Ten reports are too few for the 22 chunks of the colour area, so the write breaks inside it.
    // The assertion below makes sure red[7] had already arrived.
    faults.goAwayAfterReports = 10;
    rig.model.setFaults(faults);
    ASSERT_TRUE(rig.profiles.ShowProfile(1));
    EXPECT_FALSE(rig.profileCommands.Apply(false).done());
    ASSERT_TRUE(WaitFor([&] { return !rig.connection.present(); }));
    ASSERT_EQ(rig.model.image().colours.maps[0].red[7], 0x6E) << "the broken write reached the colours";

    // Another profile is shown, with an edit, while the keyboard is away.
    ASSERT_TRUE(rig.profiles.ShowProfile(2));
    rig.profiles.EditEdited([](ProfileRecord& r) { r.keyColours.maps[0].red[7] = 0x22; });
    // Taken before the replugs, these are the expected contents of the profile being written and
    // of the first profile, which must not pick up anything from the broken write.
    const ProfileRecord applied = rig.profiles.stored(1);
    const ProfileRecord first = rig.profiles.profile(0);
    // The first round follows the broken write and the second a finished rewrite. Both must end in
    // the same state, so connecting again does not move the current profile.
    for (int replug = 0; replug < 2; ++replug) {
        SCOPED_TRACE(replug);
        rig.model.setFaults({});
        rig.model.plug();
        rig.backend->pump();
        ASSERT_TRUE(WaitFor([&] { return rig.connection.present() && rig.link.idle(); }));
        // The keyboard was being given profile 2: it gets it whole, and it
        // stays the current one.
        EXPECT_EQ(rig.profiles.currentProfile(), 1);
        EXPECT_EQ(rig.profiles.keyboardProfile(), 1);
        // The comparison gives a mask of the units that differ, 0 for none, and the message names
        // them when it fails.
        EXPECT_EQ(DifferentUnits(rig.model.image(), RecordAreas(applied)), 0u)
            << UnitNames(DifferentUnits(rig.model.image(), RecordAreas(applied)));
        EXPECT_EQ(DifferentUnits(RecordAreas(rig.profiles.profile(0)), RecordAreas(first)), 0u);
        // The shown profile keeps its unapplied edit, and by the comparison above none of it has
        // reached the keyboard.
        EXPECT_EQ(rig.profiles.profile(2).keyColours.maps[0].red[7], 0x22);
        // Each round ends unplugged, because the next one starts by plugging the keyboard in.
        rig.model.unplug();
        rig.backend->pump();
        ASSERT_TRUE(WaitFor([&] { return !rig.connection.present(); }));
    }
    EXPECT_EQ(rig.profiles.profile(1).keyColours.maps[0].red[7], 0x6E);
}

// The keyboard's own brightness keys: the keyboard changes its memory and
// sends reports 0x01 and 0x72.
void PressBrightnessKeys(LinkRig& rig, uint8_t brightness) {
    sim::LightingChange change;
    change.brightness = brightness;
    // A failed ASSERT leaves only this helper; the calling test goes on. Pumping hands the reports
    // the model has queued to the link at once.
    ASSERT_TRUE(rig.model.changeLighting(change));
    rig.backend->opened()->pumpModel();
}

// Waits until the re-read that follows report 0x72 is over.
bool WaitForReRead(LinkRig& rig, std::size_t commandsBefore) {
    // Nineteen commands make a re-read: the state request and 18 reads of the slot area. The count
    // alone would be met as soon as the last command is sent, so the link must also be idle and
    // the timer stopped.
    return WaitFor([&] {
        return rig.commands().size() >= commandsBefore + 19 && rig.link.idle() &&
               !rig.sync.TimerDeviceDataChange.isActive();
    });
}

// Adds a trace to the connected rig, so tests can check what was said about edits that were
// replaced.
struct EditsKept : ConnectedRig {
    void SetUp() override {
        ConnectedRig::SetUp();
        rig.link.setTrace(&trace);
    }
    // The trace belongs to this class and is destroyed before the rig in the base class, so the
    // link must be detached first.
    void TearDown() override { rig.link.setTrace(nullptr); }
    // The user types a text for P2, as the assignment menu does it.
    void assignTextToP2(const std::u16string& chosen) {
        AssignmentDialogs dialogs;
        // The dialog is replaced by a function that accepts at once with the given text, so the
        // real assignment code runs without a window.
        dialogs.runTextDialog = [&](const TextDialogRequest&, std::u16string& text) {
            text = chosen;
            return true;
        };
        const FunctionEntry* entry = findFunctionEntry("AssignString");
        ASSERT_NE(entry, nullptr);
        // Index 1 is P2, counted from zero; the unit passed along names the same slot.
        rig.profiles.EditEdited([&](ProfileRecord& r) { assignFunction(r, *entry, 1, Localisation{}, dialogs); },
                                SlotUnit(1));
    }
    ProfileRecord storedProfile() {
        // Waiting file writes are finished first. If the file cannot be read, a default record is
        // returned so the test fails on its comparisons instead of reading an empty optional.
        rig.store.flush();
        const auto stored = ReadProfileFile(ProfileFilePath(rig.folder.path(), 0));
        return stored ? *stored : ProfileRecord{};
    }
    // Declared before the trace, whose function writes into it.
    std::vector<QString> lines;
    device::ReportTrace trace{[this](const QString& line) { lines.push_back(line); }};
};

TEST_F(EditsKept, TheKeyboardsChangeIsTakenAndTheUsersOtherEditsStayToBeApplied) {
    rig.profiles.EditEdited([](ProfileRecord& r) { r.repeatDelay.set(3); });
    // The game mode shares the settings area with the brightness the keyboard is about to change,
    // so keeping both needs a merge by field and not by area.
    rig.profiles.EditEdited([](ProfileRecord& r) { r.settings.block.gameMode = 1; });
    assignTextToP2(u"gg wp");
    const FunctionBlock p2 = rig.profiles.edited().slots[1].block;
    // Makes sure the text really was assigned; otherwise the comparisons of the slot below would
    // prove nothing.
    ASSERT_EQ(p2.functionCode, 101);

    PressBrightnessKeys(rig, 1);
    // The command count is taken after the key press, before the delayed re-read has started.
    ASSERT_TRUE(WaitForReRead(rig, rig.commands().size()));
    const ProfileRecord& profile = rig.profiles.profile(0);
    EXPECT_EQ(profile.settings.block.brightness, 1);
    EXPECT_EQ(profile.settings.block.gameMode, 1);
    EXPECT_EQ(profile.repeatDelay.get(), 3);
    EXPECT_EQ(std::memcmp(&profile.slots[1].block, &p2, sizeof p2), 0);
    // Nothing of it replaced an edit of the user's.
    for (const QString& line : lines) EXPECT_FALSE(line.contains(QStringLiteral("replaces"))) << line.toStdString();

    // Applying sends the merged result: the keyboard's brightness is not overwritten, and the
    // user's mode and slot arrive.
    EXPECT_TRUE(rig.profileCommands.Apply(false).done());
    const SettingsBlock& keyboard = rig.model.image().settings.block;
    EXPECT_EQ(keyboard.brightness, 1);
    EXPECT_EQ(keyboard.gameMode, 1);
    EXPECT_EQ(std::memcmp(&rig.model.image().slots[1].block, &p2, sizeof p2), 0);
    const ProfileRecord stored = storedProfile();
    EXPECT_EQ(stored.settings.block.brightness, 1);
    EXPECT_EQ(stored.settings.block.gameMode, 1);
    EXPECT_EQ(stored.repeatDelay.get(), 3);
    EXPECT_EQ(stored.sendStrings[1].text(), u"gg wp");
    EXPECT_EQ(std::memcmp(&stored.slots[1].block, &p2, sizeof p2), 0);
}

TEST_F(EditsKept, WhereBothChangedTheSameFieldTheKeyboardWinsAndTheTraceSaysSo) {
    // The user's 2 has not been applied when the keyboard changes the same field to 1.
    rig.profiles.EditEdited([](ProfileRecord& r) { r.settings.block.brightness = 2; });
    PressBrightnessKeys(rig, 1);
    ASSERT_TRUE(WaitForReRead(rig, rig.commands().size()));
    EXPECT_EQ(rig.profiles.profile(0).settings.block.brightness, 1);
    // Exactly one line, so the replacement is not reported again when the keyboard is read a
    // second time. The text counts profiles from 1, so index 0 appears as profile 1.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QString& line) {
                                return line.contains(QStringLiteral("the keyboard changed brightness of profile 1; "
                                                                    "its change replaces the unapplied edit"));
                            }),
              1);
    // The replaced edit must not come back through Apply.
    EXPECT_TRUE(rig.profileCommands.Apply(false).done());
    EXPECT_EQ(rig.model.image().settings.block.brightness, 1);
    EXPECT_EQ(storedProfile().settings.block.brightness, 1);
}

TEST_F(EditsKept, AReplugKeepsTheEditsAndTheNextApplyWritesThem) {
    // The edits cover three places: the colours, the settings and the key repeat, which is checked
    // in the file and not on the keyboard.
    rig.profiles.EditEdited([](ProfileRecord& r) {
        r.keyColours.maps[2].red[7] = 0x51;
        r.settings.block.gameMode = 1;
        r.repeatSpeed.set(12);
    });
    rig.model.unplug();
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return !rig.connection.present(); }));
    rig.model.plug();
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return rig.connection.present() && rig.link.idle(); }));
    // Read again, and nothing written: the edits wait for Apply.
    EXPECT_TRUE(rig.profiles.image() == sim::FirmwareModel::FactoryImage());
    // The image holds what the keyboard has and the profile record what the user wants. After the
    // replug the two differ, and that difference is what Apply sends.
    const ProfileRecord& profile = rig.profiles.profile(0);
    EXPECT_EQ(profile.keyColours.maps[2].red[7], 0x51);
    EXPECT_EQ(profile.settings.block.gameMode, 1);
    EXPECT_EQ(profile.repeatSpeed.get(), 12);

    EXPECT_TRUE(rig.profileCommands.Apply(false).done());
    EXPECT_EQ(rig.model.image().colours.maps[2].red[7], 0x51);
    EXPECT_EQ(rig.model.image().settings.block.gameMode, 1);
    EXPECT_EQ(storedProfile().repeatSpeed.get(), 12);
}

// A full write is 47 commands. The keyboard's brightness keys are pressed
// after each of them in turn: the report 0x01 that follows comes in the
// middle of the write (or, after the last, just after it), a moment late as
// over USB, when the next command has gone out already.
TEST(StateReportDuringAFullWrite, AtEveryPointTheWriteEndsAndTheKeyboardsChangeIsKeptEverywhere) {
    for (int point = 1; point <= 47; ++point) {
        SCOPED_TRACE(point);
        // The link gets the long time-out, so a write held up by the extra report is not given up.
        LinkRig rig(5000, sim::UsbLatency{0, 1});
        rig.sync.TimerDeviceDataChange.setInterval(10);  // the re-read's wait is not the point here
        ASSERT_TRUE(rig.connect());
        rig.profiles.EditEdited([](ProfileRecord& r) {
            r.settings.block.brightness = 2;
            r.keyColours.maps[1].blue[4] = 0x5C;
        });
        int acks = 0;
        // Connected after the rig, so the answers to the connection's own reads are not counted.
        // Byte 0 of a report is its id and byte 1 the code.
        QObject::connect(rig.backend->opened(), &hid::HidDevice::inputReport, &rig.link, [&](const QByteArray& report) {
            const uint8_t code = static_cast<uint8_t>(report.at(1));
            // Only answers to the four commands of a write count. The state report caused by the
            // key press is left out, so the points stay in step with the 47 commands.
            if (code != device::kBeginProfileWrite && code != device::kWriteMemory && code != device::kWriteSlotMemory &&
                code != device::kEndProfileWrite)
                return;
            // The comparison is for equality, so the keys are pressed once in each round, however
            // many answers follow.
            if (++acks == point) PressBrightnessKeys(rig, 3);
        });
        EXPECT_TRUE(rig.profileCommands.Apply(true).done());
        // At least 47, not exactly: further write commands may follow when the keyboard's change
        // has to be reconciled.
        ASSERT_GE(acks, 47);
        // Settled means no job, no pending re-read, no report still on its way and an image equal
        // to the keyboard. Checking earlier could catch a state that is about to change.
        ASSERT_TRUE(WaitFor([&] {
            return rig.link.idle() && !rig.sync.TimerDeviceDataChange.isActive() &&
                   rig.backend->opened()->pendingDeliveries() == 0 && rig.profiles.image() == rig.model.image();
        }));
        const ProfileRecord& profile = rig.profiles.profile(0);
        // The keyboard's 3 came after the user's 2 and wins at every point, while the colour edit,
        // in another area, survives.
        EXPECT_EQ(profile.settings.block.brightness, 3);
        EXPECT_EQ(rig.model.image().settings.block.brightness, 3);
        EXPECT_EQ(rig.model.image().colours.maps[1].blue[4], 0x5C);
        EXPECT_EQ(std::memcmp(&rig.model.image().settings, &profile.settings, sizeof(SettingsArea)), 0);
        rig.store.flush();
        EXPECT_EQ(ReadProfileFile(ProfileFilePath(rig.folder.path(), 0))->settings.block.brightness, 3);
    }
}

TEST_F(ConnectedRig, FactoryResetReadsBack) {
    (void)rig.sync.FactoryResetDevice();
    // After the reset the keyboard's contents are new, so the state and the slots are read again.
    EXPECT_EQ(rig.commands(), Concat({{"71", "01"}, SlotAreaReads()}));
}

TEST_F(ConnectedRig, WriteAskedForInsideACommandRunsWholeAfterIt) {
    // A key action that switches profiles arrives while the state is asked.
    QTimer::singleShot(0, &rig.app, [&] { (void)rig.profileCommands.Apply(false); });
    rig.link.SendCommand(device::kGetState);
    // While the state command waits, nothing of the Apply is on the wire; its two commands follow
    // together once the link is free.
    EXPECT_EQ(rig.commands(), (Wire{"01"}));
    ASSERT_TRUE(WaitFor([&] { return rig.commands().size() == 3; }));
    EXPECT_EQ(rig.commands(), (Wire{"01", "02", "07"}));
}

TEST_F(ConnectedRig, AWriteWaitingBehindAnotherJobIsQueuedAndOneThatRanAndFailedIsFailed) {
    // Stays empty until the timer has run, which the assertion below uses to show that Apply was
    // called during the wait and returned at once.
    std::optional<device::JobResult> asked;
    QTimer::singleShot(0, &rig.app, [&] { asked = rig.profileCommands.Apply(false); });
    rig.link.SendCommand(device::kGetState);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->outcome, device::JobOutcome::Queued);
    // The queued write must be finished before the faults are set, or it would take the refusal
    // meant for the next one.
    ASSERT_TRUE(WaitFor([&] { return rig.commands().size() == 3; }));

    sim::FirmwareFaults faults;
    faults.refuseAcks = {device::kBeginProfileWrite, 0, 1};
    rig.model.setFaults(faults);
    // With the link free the write runs inside the call, so its own failure is returned and not
    // Queued.
    EXPECT_EQ(rig.profileCommands.Apply(false), Failed(device::CommandResult::Refused));
    // The fault covers one begin command, so the next job is not affected by it.
    EXPECT_EQ(rig.sync.FactoryResetDevice(), (device::JobResult{device::JobOutcome::Done}));
}

TEST_F(ConnectedRig, WriteAppliesTheProfileKeyRepeatPermanently) {
    rig.profiles.EditEdited([&](ProfileRecord& r) { r.repeatDelay.set(3); });
    rig.profiles.EditEdited([&](ProfileRecord& r) { r.repeatSpeed.set(0); });
    // Calls made before this point, such as those from connecting, are dropped.
    rig.keyRepeat.calls.clear();
    (void)rig.profileCommands.Apply(false);
    // An Apply sets the repeat permanently. The direct call below passes false and is recorded as
    // a preview.
    EXPECT_EQ(rig.keyRepeat.calls, (std::vector<std::string>{"set 3 0 permanent"}));
    EXPECT_EQ(rig.profiles.appliedRepeat().delay, 3);
    // Out-of-range values reach the control clamped.
    rig.keyRepeat.calls.clear();
    rig.sync.ApplyKeyRepeat(9, -4, false);
    // The delay is limited to 3 and the speed to 0, so 9 and -4 arrive as the nearest allowed
    // values.
    EXPECT_EQ(rig.keyRepeat.calls, (std::vector<std::string>{"set 3 0 preview"}));
}

}  // namespace
}  // namespace varkel::testing
