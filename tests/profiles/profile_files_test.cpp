/*
 * Runs profile loads, saves, imports and exports against real files in a temporary folder and
 * compares whole records byte for byte. Nearly every test ties a ProfileStore to a ProfileSet:
 * loads and imports put records into the set, saves and exports take them from it. File writes go
 * through the store's queue, so a flush has to come between a queued write and a look at the disk
 * or the failure count. Customised records stand for user data and factory records for what a load
 * falls back to, so the outcome shows which path was taken.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "profiles/profile_files.h"
#include "profiles/profile_store.h"
#include "support/temp_folder.h"

using namespace varkel;
using varkel::testing::ReadBytes;
using varkel::testing::TempFolder;
using varkel::testing::WriteBytes;

namespace {

// A profile file must have exactly this size; one byte more or less gets it refused further down.
constexpr std::size_t kRecordSize = sizeof(ProfileRecord);

std::vector<uint8_t> BytesOf(const ProfileRecord& r) { return {r.bytes(), r.bytes() + kRecordSize}; }

ProfileRecord Factory(int index) {
    ProfileRecord r;
    ResetRecord(r, index);
    return r;
}

// A record unlike the factory one, with a valid record checksum.
ProfileRecord Customised(int index) {
    ProfileRecord r = Factory(index);
    r.name.setText(u"Shooter");
    r.launchPaths[1].setText(u"/usr/bin/game");
    r.sendStrings[3].setText(u"gg wp");
    r.repeatDelay.set(3);
    r.repeatSpeed.set(7);
    r.keyColours.maps[2].green[40] = 0x99;
    // Sealing follows the last edit, because the record checksum covers the fields set above; an
    // edit after it would make a load refuse the record.
    SealRecord(r);
    return r;
}

void WriteRecordFile(const std::filesystem::path& path, const ProfileRecord& r) { WriteBytes(path, r.bytes(), kRecordSize); }

bool SameBytes(const ProfileRecord& a, const ProfileRecord& b) { return std::memcmp(a.bytes(), b.bytes(), kRecordSize) == 0; }

}  // namespace

TEST(ProfileFiles, PathsFollowTheIndexNotTheName) {
    // The number in the file name is the index plus one.
    EXPECT_EQ(ProfileFilePath("/opt/varkel", 0), std::filesystem::path("/opt/varkel/config/Default1.pro"));
    EXPECT_EQ(ProfileFilePath("/opt/varkel", 4), std::filesystem::path("/opt/varkel/config/Default5.pro"));
}

TEST(ProfileFiles, MissingFilesGetFactoryContentsAndAreWrittenBack) {
    TempFolder folder;
    ProfileSet set;
    // The set is declared before the store and so is destroyed after it; the store never outlives
    // the records it works on.
    ProfileStore store(folder.path(), set);
    set.ChangeAsLoaded(3, [&](ProfileRecord& r) { r.name.setText(u"stale"); });  // must be replaced by the load
    // -1 stands for every profile. The folder is empty, so all five take the factory path.
    store.LoadProfiles(-1);
    // Waits for the queued writes; without it the files read below could still be missing.
    store.flush();
    for (int i = 0; i < kProfileCount; ++i) {
        EXPECT_TRUE(SameBytes(set.profile(i), Factory(i))) << i;
        EXPECT_EQ(ReadBytes(ProfileFilePath(folder.path(), i)), BytesOf(Factory(i))) << i;
    }
}

TEST(ProfileFiles, InvalidFilesAreReplacedByFactoryContents) {
    const ProfileRecord good = Customised(1);
    std::vector<uint8_t> longer = BytesOf(good);
    longer.push_back(0);  // 13205 bytes whose first 13204 are a valid record
    std::vector<uint8_t> shorter = BytesOf(good);
    shorter.pop_back();
    std::vector<uint8_t> damaged = BytesOf(good);
    // Flipping the lowest bit moves the byte sum by one, so the stored checksum no longer matches.
    damaged[500] ^= 0x01;
    std::vector<uint8_t> wrongChecksum = BytesOf(good);
    // Byte 13203 is the high half of the record checksum, stored low byte first at 13202. The
    // contents stay intact and just the stored sum is wrong.
    wrongChecksum[13203] ^= 0x80;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"13205 bytes", longer}, {"13203 bytes", shorter}, {"empty", {}},
                 {"changed byte", damaged}, {"changed checksum", wrongChecksum}};

    for (const auto& c : cases) {
        TempFolder folder;
        const auto path = ProfileFilePath(folder.path(), 1);
        WriteBytes(path, c.bytes.data(), c.bytes.size());
        ProfileSet set;
        ProfileStore store(folder.path(), set);
        // Memory starts with the valid customised record, so a load that merely ignored the bad
        // file would leave it there and fail the check.
        set.LoadRecord(1, good);
        store.LoadProfiles(1);
        store.flush();
        EXPECT_TRUE(SameBytes(set.profile(1), Factory(1))) << c.what;
        EXPECT_EQ(ReadBytes(path), BytesOf(Factory(1))) << c.what;
    }
}

TEST(ProfileFiles, UnreadableEntryIsReplacedOrSkippedWithoutHarm) {
    TempFolder folder;
    // A folder where a profile file should be: it cannot be read, and the
    // factory record cannot be written over it; the load still completes.
    std::filesystem::create_directories(ProfileFilePath(folder.path(), 2));
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    set.LoadRecord(2, Customised(2));
    store.LoadProfiles(2);
    store.flush();
    EXPECT_TRUE(SameBytes(set.profile(2), Factory(2)));
    EXPECT_TRUE(std::filesystem::is_directory(ProfileFilePath(folder.path(), 2)));

    // A pipe is never read (a read would wait for a writer for ever); it is
    // replaced by the factory file.
    ASSERT_EQ(::mkfifo(ProfileFilePath(folder.path(), 3).c_str(), 0600), 0);
    set.LoadRecord(3, Customised(3));
    store.LoadProfiles(3);
    store.flush();
    EXPECT_TRUE(SameBytes(set.profile(3), Factory(3)));
    EXPECT_EQ(ReadBytes(ProfileFilePath(folder.path(), 3)), BytesOf(Factory(3)));
}

TEST(ProfileFiles, AreaChecksumsInsideAreNotChecked) {
    TempFolder folder;
    ProfileRecord r = Customised(0);
    // Adding one makes the sealed checksum wrong, whatever its value was.
    r.settings.checksum.set(r.settings.checksum.get() + 1);
    r.slotBlocks[2].checksum.set(0);
    // Comes last, because the record checksum also sums the area checksums changed above; in the
    // other order the load would refuse the file.
    r.checksum.set(RecordChecksum(r));
    WriteRecordFile(ProfileFilePath(folder.path(), 0), r);

    ProfileSet set;
    ProfileStore store(folder.path(), set);
    store.LoadProfiles(0);
    store.flush();
    EXPECT_TRUE(SameBytes(set.profile(0), r));
    EXPECT_EQ(ReadBytes(ProfileFilePath(folder.path(), 0)), BytesOf(r));
}

TEST(ProfileFiles, LoadRefreshesDerivedDataFromTheCurrentProfile) {
    TempFolder folder;
    const ProfileRecord custom = Customised(2);
    WriteRecordFile(ProfileFilePath(folder.path(), 2), custom);
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    // Selected before the load, so the load itself has to rebuild the image, action texts and
    // repeat values. The other four files are missing and give factory contents, which must not
    // show up below.
    set.SelectFromSetting(2);
    store.LoadProfiles(-1);
    store.flush();

    DeviceImage expected;
    CopyRecordToImage(custom, expected);
    EXPECT_TRUE(set.image() == expected);
    EXPECT_EQ(set.image().colours.maps[2].green[40], 0x99);
    EXPECT_EQ(set.actionLaunchPath(1), u"/usr/bin/game");
    EXPECT_EQ(set.actionSendString(3), u"gg wp");
    EXPECT_EQ(set.appliedRepeat().delay, 3);
    EXPECT_EQ(set.appliedRepeat().speed, 7);
}

TEST(ProfileFiles, SaveSetsOnlyTheRecordChecksumAndKeepsTheFileName) {
    TempFolder folder;
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    set.ChangeAsLoaded(2, [&](ProfileRecord& r) { r.name.setText(u"Racing"); });  // renamed: still Default3.pro
    set.ChangeAsLoaded(2, [&](ProfileRecord& r) { r.settings.block.brightness = 2; });  // area checksum now stale
    const uint16_t staleAreaChecksum = set.profile(2).settings.checksum.get();
    store.SaveProfiles(2);
    store.flush();
    ASSERT_EQ(store.failures(), 0);

    const auto written = ReadProfileFile(ProfileFilePath(folder.path(), 2));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->name.text(), u"Racing");
    EXPECT_EQ(written->settings.checksum.get(), staleAreaChecksum);
    EXPECT_EQ(written->checksum.get(), RecordChecksum(set.profile(2)));
    EXPECT_FALSE(std::filesystem::exists(ProfileFilePath(folder.path(), 0)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "config"), {}), 1)
        << "no temporary file is left behind";

    // Index 5 is past the last profile: nothing is written and no failure is counted. Were it
    // taken as a number counted from 1, Default5.pro would appear, hence the check on index 4.
    store.SaveProfiles(5);
    store.flush();
    EXPECT_EQ(store.failures(), 0);
    EXPECT_FALSE(std::filesystem::exists(ProfileFilePath(folder.path(), 4)));
}

TEST(ProfileFiles, ActionTextsFollowTheCurrentProfileAsStored) {
    TempFolder folder;
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    set.SelectFromSetting(1);
    set.ChangeAsLoaded(1, [&](ProfileRecord& r) { r.launchPaths[0].setText(u"/usr/bin/editor"); });
    store.SaveProfiles(3);  // a save of another profile changes nothing of it
    EXPECT_EQ(set.actionLaunchPath(0), u"/usr/bin/editor");
}

TEST(ProfileFiles, SaveThatCannotWriteKeepsTheRecordInMemory) {
    TempFolder folder;
    WriteBytes(folder / "config", "x", 1);  // a file where the folder belongs
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    set.LoadRecord(0, Customised(0));
    store.SaveProfiles(-1);
    store.flush();
    EXPECT_GT(store.failures(), 0);
    EXPECT_TRUE(SameBytes(set.profile(0), Customised(0)));
}

TEST(ProfileFiles, ExportThenImportGivesTheSameRecord) {
    TempFolder folder;
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    // Export and import work on the edited profile, so index 3 has to be shown first.
    ASSERT_TRUE(set.ShowProfile(3));
    set.LoadRecord(3, Customised(3));
    set.ChangeAsLoaded(3, [&](ProfileRecord& r) { r.checksum.set(0); });  // export stores the checksum
    store.ExportProfile(folder / "mine.pro");
    store.flush();
    ASSERT_EQ(store.failures(), 0);
    ProfileRecord exported = set.profile(3);
    // The sum covers the bytes ahead of the checksum field, so storing it does not change the
    // result.
    exported.checksum.set(RecordChecksum(exported));
    EXPECT_EQ(exported.checksum.get(), RecordChecksum(exported));
    EXPECT_EQ(ReadBytes(folder / "mine.pro"), BytesOf(exported));

    set.LoadRecord(3, Factory(3));
    ASSERT_TRUE(static_cast<bool>(store.ImportProfile(folder / "mine.pro")));
    EXPECT_TRUE(SameBytes(set.profile(3), exported));
}

TEST(ProfileFiles, ImportChangesOnlyTheEditedProfileInMemory) {
    TempFolder folder;
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    store.LoadProfiles(-1);
    store.flush();
    set.SelectFromSetting(1);
    // Must follow the selection, which also moves the edited profile. Now 1 is current and 4 is
    // edited, so an import into the wrong one is noticed.
    ASSERT_TRUE(set.ShowProfile(4));
    const auto onDisk = ReadBytes(ProfileFilePath(folder.path(), 4));
    WriteRecordFile(folder / "import.pro", Customised(0));

    ASSERT_TRUE(static_cast<bool>(store.ImportProfile(folder / "import.pro")));
    EXPECT_TRUE(SameBytes(set.profile(4), Customised(0)));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameBytes(set.profile(i), Factory(i))) << i;
    EXPECT_EQ(ReadBytes(ProfileFilePath(folder.path(), 4)), onDisk);
}

TEST(ProfileFiles, InvalidImportLeavesTheEditedProfileUnchanged) {
    TempFolder folder;
    ProfileSet set;
    ProfileStore store(folder.path(), set);
    ASSERT_TRUE(set.ShowProfile(2));
    set.LoadRecord(2, Customised(2));
    std::vector<uint8_t> longer = BytesOf(Factory(0));
    longer.push_back(0);
    WriteBytes(folder / "long.pro", longer.data(), longer.size());
    std::vector<uint8_t> damaged = BytesOf(Factory(0));
    // Inverting a byte b changes the sum by 255 - 2b, which is odd and so never zero.
    damaged[100] ^= 0xFF;
    WriteBytes(folder / "damaged.pro", damaged.data(), damaged.size());

    for (const char* name : {"long.pro", "damaged.pro", "missing.pro"}) {
        EXPECT_FALSE(static_cast<bool>(store.ImportProfile(folder / name))) << name;
        // Unlike a load from the profile folder, a refused import does not fall back to factory
        // contents.
        EXPECT_TRUE(SameBytes(set.profile(2), Customised(2))) << name;
    }
}
