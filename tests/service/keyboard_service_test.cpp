// The program's service on a private session bus, called as a script would:
// each method's requests to the simulated keyboard, the refusals that change
// nothing, the signals for changes made elsewhere, and clients that call
// together or leave in the middle.
#include "service_fixture.h"

#include <cstring>

#include "keys/key_actions.h"
#include "lighting/effects.h"
#include "profiles/profile_files.h"
#include "profiles/settings_file.h"
#include "app/tray_icon.h"
#include "support/temp_folder.h"

#include <QProcess>

namespace varkel::app {
namespace {

using testing::WaitFor;
// Profiles and light slots count from 1 on the bus and from 0 inside the program. Profile 1 here
// is therefore profile(0), and active-slot is activeLightSlot + 1.
TEST_F(KeyboardServiceTest, PropertiesTellTheKeyboardAndTheProfiles) {
    EXPECT_EQ(property("Connected"), QVariant(true));
    EXPECT_EQ(property("Firmware"), QVariant(QStringLiteral("1.10")));
    EXPECT_EQ(property("OpenProblem"), QVariant(QString()));
    EXPECT_EQ(property("CurrentProfile"), QVariant(1));
    EXPECT_EQ(property("ShownProfile"), QVariant(1));
    EXPECT_EQ(property("ProfileNames").toStringList().size(), kProfileCount);
    EXPECT_EQ(property("GameSwitching"), QVariant(core().games.enabled()));
    const QVariantMap lighting = qdbus_cast<QVariantMap>(property("Lighting"));
    const ProfileRecord& current = core().profiles.profile(0);
    EXPECT_EQ(lighting.value(QStringLiteral("active-slot")).toInt(), current.settings.block.activeLightSlot + 1);
    EXPECT_EQ(lighting.value(QStringLiteral("brightness")).toInt(), current.settings.block.brightness);
    EXPECT_TRUE(wire().empty());  // reading a property asks the keyboard nothing
}

TEST_F(KeyboardServiceTest, SelectProfileWritesItKeepsItAndTellsIt) {
    // An edit in the window not applied yet stays an edit.
    core().profiles.Edit(4, [](ProfileRecord& record) { record.keyColours.maps[0].green[3] = 0x42; });
    const QDBusMessage reply = call("SelectProfile", {3});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const std::vector<std::string> sent = wire();
    ASSERT_FALSE(sent.empty());
    // Request 02 opens a write and 07 closes it; the data commands go between them.
    EXPECT_EQ(sent.front(), "02");
    EXPECT_EQ(sent.back(), "07");
    EXPECT_TRUE(keyboardHolds(2));
    EXPECT_EQ(core().profiles.currentProfile(), 2);
    EXPECT_EQ(core().profiles.homeProfile(), 2);
    EXPECT_EQ(core().profiles.editedProfile(), 2);  // the window shows it
    EXPECT_TRUE(core().profiles.editsPending(4));
    EXPECT_NE(core().profiles.stored(4).keyColours.maps[0].green[3], 0x42);
    // Has the store finish its writing before the file is read. The file counts from 0, so it
    // holds 2 for the profile that the bus calls 3.
    core().store.flush();
    SettingsDocument settings;
    ASSERT_TRUE(settings.load(core().folders.settings / kSettingsFileName));
    EXPECT_EQ(settings.value("CurrentProfile"), "2");
    // Signals cross the bus on their own time, so the test waits for them. ShownProfile is then
    // checked without a wait, which means it must arrive no later than CurrentProfile.
    ASSERT_TRUE(WaitFor([&] { return recorder_.last(QStringLiteral("CurrentProfile")) == QVariant(3); }));
    EXPECT_EQ(recorder_.last(QStringLiteral("ShownProfile")), QVariant(3));
    EXPECT_EQ(property("HomeProfile"), QVariant(3));
}

TEST_F(KeyboardServiceTest, SetLightingChangesTheSlotOnTheKeyboardAndInTheFile) {
    // Speed, palette index and colour are kept by effect number, not by slot: the checks below
    // find them under effect 3, while slot 2 holds just the number of its effect.
    const QVariantMap values{{QStringLiteral("effect"), 3},        {QStringLiteral("speed"), 2},
                             {QStringLiteral("colour-index"), 1},  {QStringLiteral("colour"), 0x123456u},
                             {QStringLiteral("brightness"), 2},    {QStringLiteral("active"), true}};
    const QDBusMessage reply = call("SetLighting", {2, values});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Only the settings area differs: three commands of 59, 59 and 48 bytes.
    EXPECT_EQ(wire(), (std::vector<std::string>{"02", "05@000/59", "05@03b/59", "05@076/48", "07"}));
    const SettingsBlock& held = rig_.model.image().settings.block;
    EXPECT_EQ(held.slotEffect[1], 3);
    EXPECT_EQ(held.activeLightSlot, 1);
    EXPECT_EQ(held.brightness, 2);
    EXPECT_EQ(held.effectParams[3].speed, 2);
    EXPECT_EQ(held.effectParams[3].colourIndex, 1);
    // The colour is sent as 0xRRGGBB, so 0x123456 splits into red 0x12, green 0x34 and blue 0x56.
    EXPECT_EQ(held.effectColours[3][1].r, 0x12);
    EXPECT_EQ(held.effectColours[3][1].g, 0x34);
    EXPECT_EQ(held.effectColours[3][1].b, 0x56);
    EXPECT_TRUE(keyboardHolds(0));
    core().store.flush();
    const auto stored = ReadProfileFile(ProfileFilePath(rig_.folder.path(), 0));
    ASSERT_TRUE(stored);
    // Compares the whole settings area, so the file and the keyboard must agree on the values that
    // were not sent as well.
    EXPECT_EQ(std::memcmp(&stored->settings, &rig_.model.image().settings, sizeof(SettingsArea)), 0);
    ASSERT_TRUE(WaitFor([&] { return recorder_.last(QStringLiteral("Lighting")).isValid(); }));
    const QVariantMap told = qdbus_cast<QVariantMap>(recorder_.last(QStringLiteral("Lighting")));
    EXPECT_EQ(told.value(QStringLiteral("active-slot")).toInt(), 2);
}

TEST_F(KeyboardServiceTest, SetKeyColoursLightsTheKeysNamed) {
    // The map goes through QVariant::fromValue as a QMap from string to uint. The method expects
    // that type, and a plain list is refused as a wrong signature in the test of bad arguments.
    const QMap<QString, uint> colours{{QStringLiteral("KEY_ESC"), 0xFF0000u}, {QStringLiteral("KEY_A"), 0x00FF7Fu}};
    const QDBusMessage reply = call("SetKeyColours", {2, QVariant::fromValue(colours)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const std::vector<std::string> sent = wire();
    ASSERT_EQ(sent.size(), 24u);  // 0x02, the colour area in 22 commands, 0x07
    EXPECT_EQ(sent[1], "05@100/59");
    // keyColour works on a profile record, so the keyboard's memory is first copied into one.
    ProfileRecord held{};
    CopyImageToRecord(rig_.model.image(), held);
    // keyColour returns blue in the high byte and red in the low one, the reverse of the bus. Red
    // 0xFF0000 reads back as 0x0000FF, and 0x00FF7F as 0x7FFF00. Map 2 on the bus is index 1 here.
    EXPECT_EQ(keyColour(held, core().leds.matrix(), 1, keyIndexOfControl("KEY_ESC")), 0x0000FFu);
    EXPECT_EQ(keyColour(held, core().leds.matrix(), 1, keyIndexOfControl("KEY_A")), 0x7FFF00u);
    EXPECT_TRUE(keyboardHolds(0));
}

TEST_F(KeyboardServiceTest, ReadMemoryGivesTheKeyboardsImageAndChangesNothing) {
    // A copy, taken before the call, to show afterwards that reading the keyboard did not alter
    // the program's own image.
    const DeviceImage before = core().profiles.image();
    const QDBusMessage reply = call("ReadMemory");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QByteArray bytes = reply.arguments().value(0).toByteArray();
    ASSERT_EQ(bytes.size(), static_cast<int>(sizeof(DeviceImage)));
    EXPECT_EQ(std::memcmp(bytes.data(), &rig_.model.image(), sizeof(DeviceImage)), 0);
    // Requests starting with 03 are reads. The 02 and 07 that frame a write must not appear.
    for (const std::string& request : wire()) EXPECT_EQ(request.substr(0, 2), "03");
    EXPECT_TRUE(core().profiles.image() == before);
}

TEST_F(KeyboardServiceTest, ReloadReadsTheFilesAndAsksTheKeyboardForItsState) {
    // Changes the record in memory but not its file, so the name can disappear only if Reload
    // really goes back to the file.
    core().profiles.ChangeAsLoaded(3, [&](ProfileRecord& r) { r.name.setText(u"unsaved"); });
    const QDBusMessage reply = call("Reload");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_NE(core().profiles.profile(3).name.text(), u"unsaved");
    EXPECT_EQ(wire(), std::vector<std::string>{"01"});
}

TEST_F(KeyboardServiceTest, ImportProfileKeepsTheFileAndWritesTheCurrentOne) {
    testing::TempFolder files;
    ProfileRecord record{};
    ResetRecord(record, 1);
    record.name.setText(u"Imported");
    record.keyColours.maps[2].blue[9] = 0x5A;
    // Sealing comes after the last change, because the checksum covers the contents and an import
    // with a wrong one is refused.
    SealRecord(record);
    const auto file = files / "in.pro";
    testing::WriteBytes(file, record.bytes(), sizeof record);

    // Into profile 3, which is not current: kept, and the keyboard left alone.
    ASSERT_EQ(call("ImportProfile", {3, QString::fromStdString(file.string())}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(wire().empty());
    // The record is kept byte for byte, checksum included, which is why the whole struct is
    // compared.
    EXPECT_EQ(std::memcmp(&core().profiles.stored(2), &record, sizeof record), 0);
    core().store.flush();
    EXPECT_EQ(testing::ReadBytes(ProfileFilePath(rig_.folder.path(), 2)),
              std::vector<uint8_t>(record.bytes(), record.bytes() + sizeof record));

    // Into the current profile: written too.
    ASSERT_EQ(call("ImportProfile", {1, QString::fromStdString(file.string())}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(rig_.model.image().colours.maps[2].blue[9], 0x5A);
    EXPECT_TRUE(keyboardHolds(0));
    EXPECT_EQ(property("ProfileNames").toStringList().value(0), QStringLiteral("Imported"));
}

TEST_F(KeyboardServiceTest, ExportProfileWritesANewFileAndNeverReplacesOne) {
    testing::TempFolder files;
    const auto file = files / "out.pro";
    ASSERT_EQ(call("ExportProfile", {2, QString::fromStdString(file.string())}).type(), QDBusMessage::ReplyMessage);
    // Works on a copy, so sealing it for the comparison leaves the stored profile as it was.
    ProfileRecord expected = core().profiles.stored(1);
    SealRecord(expected);
    EXPECT_EQ(testing::ReadBytes(file), std::vector<uint8_t>(expected.bytes(), expected.bytes() + sizeof expected));
    // Reads the export through the program's own reader, which shows that it could be imported
    // again.
    EXPECT_TRUE(ReadProfileFile(file));
}

TEST_F(KeyboardServiceTest, FactoryResetGivesTheProfileItsFactoryContentsAndTheOthersKeepTheirs) {
    // Gives the profile something that differs from its factory contents, so that the reset has an
    // effect to see.
    core().profiles.ChangeStored(2, [](ProfileRecord& record) { record.keyColours.maps[0].red[1] = 0x33; });
    const ProfileRecord first = core().profiles.stored(0);
    ASSERT_EQ(call("FactoryReset", {3}).type(), QDBusMessage::ReplyMessage);
    ProfileRecord factory{};
    // The reset contents are made for a given profile index, so this must be 2, the index of bus
    // profile 3.
    ResetRecord(factory, 2);
    SealRecord(factory);
    EXPECT_EQ(std::memcmp(&core().profiles.stored(2), &factory, sizeof factory), 0);
    EXPECT_EQ(std::memcmp(&core().profiles.stored(0), &first, sizeof first), 0);
    // A reset also makes the profile current and writes it to the keyboard, although profile 1 was
    // current before.
    EXPECT_EQ(core().profiles.currentProfile(), 2);
    EXPECT_TRUE(keyboardHolds(2));
}

TEST_F(KeyboardServiceTest, ResetKeyboardResetsItAloneAndNoProfileChanges) {
    const ProfileSet before = core().profiles;
    ASSERT_EQ(call("ResetKeyboard").type(), QDBusMessage::ReplyMessage);
    // The keyboard is back to its own factory image, while the program's records still equal the
    // copy taken before the call. This differs from FactoryReset, which changes a profile.
    EXPECT_TRUE(rig_.model.image() == sim::FirmwareModel::FactoryImage());
    EXPECT_TRUE(SameRecords(core().profiles, before));
}

// Every file that is not one to take or to make: refused with the reason,
// and nothing changed or made.
TEST_F(KeyboardServiceTest, BadFilesAreRefusedWithTheReason) {
    testing::TempFolder files;
    // A hundred bytes is not the size of a profile record, and the refusal has to quote that
    // number.
    const std::vector<uint8_t> shortFile(100, 0);
    testing::WriteBytes(files / "short.pro", shortFile.data(), shortFile.size());
    ProfileRecord damaged{};
    ResetRecord(damaged, 0);
    SealRecord(damaged);
    // Flips the bits of one byte after sealing. The size is still right, so the refusal has to
    // come from the checksum.
    damaged.keyColours.maps[0].red[0] ^= 0xFF;
    testing::WriteBytes(files / "damaged.pro", damaged.bytes(), sizeof damaged);
    // This file is the target of an export. Its contents are compared at the end to show that it
    // was not overwritten.
    testing::WriteBytes(files / "exists.pro", shortFile.data(), shortFile.size());
    const auto path = [&](const char* name) { return QString::fromStdString((files / name).string()); };
    struct Case {
        const char* method;
        QString path;
        const char* error;
        const char* reason;
    };
    // Trouble with the file itself gives the file error. An export to a name that is already taken
    // counts as an invalid argument instead.
    const std::vector<Case> cases = {
        {"ImportProfile", path("missing.pro"), bus::kErrorFile, "No such file or directory"},
        {"ImportProfile", QString::fromStdString(files.path().string()), bus::kErrorFile, "not a plain file"},
        {"ImportProfile", path("short.pro"), bus::kErrorFile, "100 bytes"},
        {"ImportProfile", path("damaged.pro"), bus::kErrorFile, "checksum"},
        {"ExportProfile", path("exists.pro"), bus::kErrorInvalidArgument, "exists"},
        {"ExportProfile", path("no/such/folder.pro"), bus::kErrorFile, "No such file or directory"},
    };
    const ProfileSet before = core().profiles;
    for (const Case& c : cases) {
        // Every case uses profile 1, the current one, so an import accepted by mistake would reach
        // the keyboard and show up in wire().
        const QDBusMessage reply = call(c.method, {1, c.path});
        EXPECT_EQ(reply.errorName(), QString::fromLatin1(c.error)) << c.method << " " << c.path.toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(c.reason))) << reply.errorMessage().toStdString();
    }
    EXPECT_EQ(testing::ReadBytes(files / "exists.pro"), shortFile);
    // Exporting must not create the missing folders on the way to its target.
    EXPECT_FALSE(std::filesystem::exists(files / "no"));
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(SameRecords(core().profiles, before));
}

// Every kind of bad argument: refused with its error at once, and neither
// the keyboard nor a profile changed.
TEST_F(KeyboardServiceTest, BadArgumentsAreRefusedAndChangeNothing) {
    const QString invalid = QString::fromLatin1(bus::kErrorInvalidArgument);
    const auto lighting = [](std::initializer_list<std::pair<const QString, QVariant>> values) {
        return QVariant(QVariantMap(values));
    };
    const auto keys = [](std::initializer_list<std::pair<const QString, uint>> values) {
        return QVariant::fromValue(QMap<QString, uint>(values));
    };
    struct Case {
        const char* what;
        const char* method;
        QVariantList arguments;
        QString error;
    };
    // Qt looks for a method that fits the argument types and answers with this error itself when
    // there is none, so the service's own checks do not run.
    const QString wrongSignature = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
    // Profiles run from 1 to 5 and slots from 1 to 4, so the rows take the values just outside;
    // 0x1000000 is 0xFFFFFF + 1. Text in place of a profile number is a wrong signature. Text for
    // an effect travels inside the dictionary of variants, so the signature fits and the service
    // has to refuse it.
    const std::vector<Case> cases = {
        {"profile 0", "SelectProfile", {0}, invalid},
        {"profile 6", "SelectProfile", {6}, invalid},
        {"profile as text", "SelectProfile", {QStringLiteral("2")}, wrongSignature},
        {"no profile", "SelectProfile", {}, wrongSignature},
        {"slot 0", "SetLighting", {0, lighting({{QStringLiteral("effect"), 1}})}, invalid},
        {"slot 5", "SetLighting", {5, lighting({{QStringLiteral("effect"), 1}})}, invalid},
        {"nothing to set", "SetLighting", {1, lighting({})}, invalid},
        {"effect 11", "SetLighting", {1, lighting({{QStringLiteral("effect"), 11}})}, invalid},
        {"effect as text", "SetLighting", {1, lighting({{QStringLiteral("effect"), QStringLiteral("3")}})}, invalid},
        {"unknown value", "SetLighting", {1, lighting({{QStringLiteral("glow"), 1}})}, invalid},
        {"speed 4", "SetLighting", {1, lighting({{QStringLiteral("effect"), 3}, {QStringLiteral("speed"), 4}})}, invalid},
        {"speed of an effect without", "SetLighting",
         {1, lighting({{QStringLiteral("effect"), 2}, {QStringLiteral("speed"), 1}})}, invalid},
        {"palette of an effect without", "SetLighting",
         {1, lighting({{QStringLiteral("effect"), 4}, {QStringLiteral("colour-index"), 0}})}, invalid},
        {"colour index past the palette", "SetLighting",
         {1, lighting({{QStringLiteral("effect"), 7}, {QStringLiteral("colour-index"), 2}})}, invalid},
        {"colour above 0xFFFFFF", "SetLighting", {1, lighting({{QStringLiteral("colour"), 0x1000000u}})}, invalid},
        {"brightness 0", "SetLighting", {1, lighting({{QStringLiteral("brightness"), 0}})}, invalid},
        {"active as number", "SetLighting", {1, lighting({{QStringLiteral("active"), 1}})}, invalid},
        {"map 0", "SetKeyColours", {0, keys({{QStringLiteral("KEY_ESC"), 1u}})}, invalid},
        {"no keys", "SetKeyColours", {1, keys({})}, invalid},
        {"unknown key", "SetKeyColours", {1, keys({{QStringLiteral("KEY_NOPE"), 1u}})}, invalid},
        {"key colour above 0xFFFFFF", "SetKeyColours", {1, keys({{QStringLiteral("KEY_ESC"), 0x1000000u}})}, invalid},
        {"colours as a list", "SetKeyColours", {1, QStringList{QStringLiteral("KEY_ESC")}}, wrongSignature},
        {"import into profile 0", "ImportProfile", {0, QStringLiteral("/dev/null")}, invalid},
        {"export of profile 6", "ExportProfile", {6, QStringLiteral("/tmp/x.pro")}, invalid},
        {"export to no name", "ExportProfile", {1, QString()}, invalid},
        {"reset of profile 0", "FactoryReset", {0}, invalid},
    };
    const ProfileSet profilesBefore = core().profiles;
    // A copy of the simulated keyboard's whole memory, for comparison after the last case.
    const DeviceImage keyboardBefore = rig_.model.image();
    for (const Case& c : cases) {
        const QDBusMessage reply = call(c.method, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
        EXPECT_EQ(reply.errorName(), c.error) << c.what << ": " << reply.errorMessage().toStdString();
    }
    // Waits for the link to finish, so that a request queued by mistake would have been sent
    // before wire() is read.
    ASSERT_TRUE(WaitFor([&] { return core().link.idle(); }));
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(rig_.model.image() == keyboardBefore);
    EXPECT_TRUE(SameRecords(core().profiles, profilesBefore));
}

TEST_F(KeyboardServiceTest, WithNoKeyboardAWriteIsRefusedAndNothingChanges) {
    rig_.model.unplug();
    // Lets the backend pass the unplugging on. The two waits that follow are for the program to
    // notice it and for the signal to reach the client.
    rig_.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return !core().connection->present(); }));
    ASSERT_TRUE(WaitFor([&] { return recorder_.last(QStringLiteral("Connected")) == QVariant(false); }));
    const ProfileSet profilesBefore = core().profiles;
    for (const char* method : {"SelectProfile", "ReadMemory"}) {
        // ReadMemory takes no argument and SelectProfile takes one. With the wrong number the call
        // would fail on its signature and never reach the check for a keyboard.
        const QDBusMessage reply =
            call(method, std::strcmp(method, "SelectProfile") == 0 ? QVariantList{2} : QVariantList{});
        EXPECT_EQ(reply.errorName(), QString::fromLatin1(bus::kErrorNoKeyboard)) << method;
    }
    EXPECT_EQ(call("SetLighting", {1, QVariantMap{{QStringLiteral("brightness"), 3}}}).errorName(),
              QString::fromLatin1(bus::kErrorNoKeyboard));
    EXPECT_TRUE(SameRecords(core().profiles, profilesBefore));
    EXPECT_EQ(core().profiles.currentProfile(), 0);
}

// Two clients ask at once: each write runs whole, one after the other, and
// the keyboard ends with the later one.
TEST_F(KeyboardServiceTest, TwoClientsAtOnceEachGetTheirWriteWhole) {
    // A second connection makes this a separate client. Two calls over one connection would arrive
    // in the order they were sent.
    QDBusConnection other = bus_.connect(QStringLiteral("other client"));
    QDBusPendingCall first = client_.asyncCall(Method("SelectProfile", {2}));
    QDBusPendingCall second = other.asyncCall(Method("SelectProfile", {4}));
    QDBusPendingCallWatcher firstDone(first), secondDone(second);
    // Both calls are already under way before the first wait, so the second can arrive while the
    // first write is running.
    ASSERT_TRUE(WaitFor([&] { return firstDone.isFinished() && secondDone.isFinished(); }, 10000));
    EXPECT_FALSE(first.isError()) << first.error().message().toStdString();
    EXPECT_FALSE(second.isError()) << second.error().message().toStdString();
    std::vector<std::string> framing;
    for (const std::string& request : wire())
        if (request == "02" || request == "07") framing.push_back(request);
    // Two whole writes give open, close, open, close. Writes mixed with each other would give 02,
    // 02, 07, 07.
    EXPECT_EQ(framing, (std::vector<std::string>{"02", "07", "02", "07"}));
    // The bus gives no order between two connections: whichever came
    // second is current, and the keyboard holds it.
    const int current = core().profiles.currentProfile();
    // Bus profiles 2 and 4 are indexes 1 and 3.
    EXPECT_TRUE(current == 1 || current == 3) << current;
    EXPECT_TRUE(keyboardHolds(current));
}

// A client that goes while its call waits behind another job gets nothing
// done.
TEST_F(KeyboardServiceTest, AClientThatLeavesBeforeItsTurnChangesNothing) {
    // Held in an optional so that the connection object can be dropped in the middle of the test.
    std::optional<QDBusConnection> leaving = bus_.connect(QStringLiteral("leaving client"));
    // A job of the program holds the keyboard while the client calls and
    // goes; inside it, time passes in the link's own pauses.
    const auto pauseUntil = [&](const std::function<bool()>& done) {
        // The count bounds the wait: after 5000 pauses it gives up, and the last call to done()
        // decides the result.
        for (int i = 0; i < 5000 && !done(); ++i) core().link.pause(2);
        return done();
    };
    // Set inside the job and checked once it has ended, so that a failed step still lets the job
    // finish and free the link.
    bool queued = false;
    bool noticed = false;
    core().link.runJob([&] {
        leaving->asyncCall(Method("SelectProfile", {5}));
        // The client may leave only after its call has arrived and is waiting. Had it left
        // earlier, there would be no queued call to drop.
        queued = pauseUntil([&] { return service_->waitingCalls() == 1; });
        // The connection closes once nothing refers to it any more.
        const QString name = leaving->name();
        leaving.reset();
        QDBusConnection::disconnectFromBus(name);
        noticed = pauseUntil([&] { return service_->waitingCalls() == 0; });
    });
    EXPECT_TRUE(queued);
    EXPECT_TRUE(noticed);
    // Gives a call that was wrongly kept the time to run. It would have sent requests and made
    // index 4 current.
    ASSERT_TRUE(WaitFor([&] { return core().link.idle(); }));
    EXPECT_TRUE(wire().empty());
    EXPECT_EQ(core().profiles.currentProfile(), 0);
    EXPECT_EQ(core().profiles.homeProfile(), 0);
}

// Changes made elsewhere are told too: the keyboard's own lighting keys
// (0x72, then the read back) and a profile key.
TEST_F(KeyboardServiceTest, ChangesOnTheKeyboardAreTold) {
    const SettingsBlock& block = core().profiles.profile(0).settings.block;
    // Takes the effect after the present one and wraps to 0 past the last, so the number stays
    // valid. The mask keeps the slot within 0 to 3, the range of the array.
    const int effect = (block.slotEffect[block.activeLightSlot & 3] + 1) % kEffectCount;
    sim::LightingChange change;
    change.effect = static_cast<uint8_t>(effect);
    ASSERT_TRUE(rig_.model.changeLighting(change));
    rig_.backend->pump();
    ASSERT_TRUE(WaitFor([&] {
        const QVariantMap told = qdbus_cast<QVariantMap>(recorder_.last(QStringLiteral("Lighting")));
        const QVariantList slots = qdbus_cast<QVariantList>(told.value(QStringLiteral("slots")));
        const int active = told.value(QStringLiteral("active-slot")).toInt();
        // Before the signal arrives the map is empty and active-slot reads as 0, so the first
        // condition keeps the wait going. Slots count from 1 on the bus, hence the list entry
        // active - 1.
        return active > 0 && qdbus_cast<QVariantMap>(slots.value(active - 1)).value(QStringLiteral("effect")) == QVariant(effect);
    }));
    // Goes one up from index 0 to index 1, which the bus tells as profile 2.
    core().keyActions.performKeyAction(kActionProfileUp);
    ASSERT_TRUE(WaitFor([&] { return recorder_.last(QStringLiteral("CurrentProfile")) == QVariant(2); }));
}

// The window and the tray show what a client changed, and the tray's menu
// makes a profile current in one click.
TEST_F(KeyboardServiceTest, TheWindowAndTheTrayFollowAndTheTrayMenuSelects) {
    TrayIcon* tray = rig_.window->tray();
    // The tray icon may not exist yet, so the pointer is fetched again at each try and used only
    // after it is no longer null.
    ASSERT_TRUE(WaitFor([&] { return (tray = rig_.window->tray()) != nullptr; }));
    EXPECT_EQ(tray->checkedProfile(), 0);
    ASSERT_EQ(call("SelectProfile", {4}).type(), QDBusMessage::ReplyMessage);
    // The page names its controls from 1 and the tray counts from 0, so Profile4 and
    // checkedProfile() 3 are the same profile.
    EXPECT_TRUE(rig_.mainPage().IsControlChecked("Profile4"));
    EXPECT_FALSE(rig_.mainPage().IsControlChecked("Profile1"));
    EXPECT_EQ(tray->checkedProfile(), 3);

    rig_.model.clearRecorded();
    tray->profileEntry(1)->trigger();
    // A click on the menu gives no reply to wait for, so the test waits until the link is idle and
    // the new profile is current.
    ASSERT_TRUE(WaitFor([&] { return core().link.idle() && core().profiles.currentProfile() == 1; }));
    EXPECT_TRUE(keyboardHolds(1));
    EXPECT_EQ(core().profiles.homeProfile(), 1);
    EXPECT_EQ(tray->checkedProfile(), 1);
    EXPECT_TRUE(rig_.mainPage().IsControlChecked("Profile2"));
    ASSERT_TRUE(WaitFor([&] { return recorder_.last(QStringLiteral("CurrentProfile")) == QVariant(2); }));
    // Compares the first nine characters, the length of "Profile 2", and leaves open what follows
    // them in the entry.
    EXPECT_EQ(tray->profileEntry(1)->text().left(9), QStringLiteral("Profile 2"));
}

// A game program that starts makes its profile current: told as well.
TEST_F(KeyboardServiceTest, AGamesSwitchIsTold) {
    testing::TempFolder games;
    const std::filesystem::path game = games / "game";
    // A copy in a fresh folder has a path that no other running program shares, so only the
    // process started below can cause the switch.
    std::filesystem::copy_file("/bin/sleep", game);
    core().profiles.ChangeStored(1, [&](ProfileRecord& record) { record.programPath.setText(game.u16string()); });
    core().store.SaveProfiles(1);
    core().setGameProfiles(true);
    // The program has to be on the watch list before it starts, or the test would depend on which
    // of the two came first.
    ASSERT_TRUE(WaitFor([&] { return core().games.watchedPrograms() == 1; }));
    QProcess running;
    // Runs sleep for 60 seconds, long enough to be noticed; the test ends it itself.
    running.start(QString::fromStdString(game.string()), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    EXPECT_TRUE(WaitFor([&] { return recorder_.last(QStringLiteral("CurrentProfile")) == QVariant(2); }, 10000));
    EXPECT_EQ(property("GameSwitching"), QVariant(true));
    running.kill();
    running.waitForFinished();
    // Once the game is gone the home profile comes back, and that return is told as well.
    EXPECT_TRUE(WaitFor([&] { return recorder_.last(QStringLiteral("CurrentProfile")) == QVariant(1); }, 10000));
}

TEST_F(KeyboardServiceTest, ShowWindowOpensIt) {
    // Hidden first, so that a visible window can only be the result of the call.
    rig_.window->hide();
    ASSERT_EQ(call("ShowWindow").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitFor([&] { return rig_.window->isVisible(); }));
}

}  // namespace
}  // namespace varkel::app

