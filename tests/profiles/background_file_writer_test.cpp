#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "profiles/atomic_file.h"
#include "profiles/background_file_writer.h"
#include "profiles/profile_files.h"
#include "profiles/profile_store.h"
#include "support/temp_folder.h"

using namespace varkel;
using varkel::testing::TempFolder;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(BackgroundFileWriter, WritesTheNewestContentOfEachFile) {
    TempFolder folder;
    BackgroundFileWriter writer;
    for (int round = 0; round < 50; ++round)
        for (const char* name : {"a", "b"}) writer.write(folder.path() / name, Bytes(name + std::to_string(round)));
    // Only the last round, 49, is checked. Whether an earlier content such as "a7" ever reached
    // the disk is left open.
    writer.flush();
    EXPECT_EQ(ReadWholeFile(folder.path() / "a"), Bytes("a49"));
    EXPECT_EQ(ReadWholeFile(folder.path() / "b"), Bytes("b49"));
    EXPECT_EQ(writer.failures(), 0);
}

TEST(BackgroundFileWriter, CountsFailuresAndFinishesQueuedWritesWhenDestroyed) {
    TempFolder folder;
    {
        BackgroundFileWriter writer;
        // The parent folder does not exist, so this save has to fail.
        writer.write(folder.path() / "missing-folder" / "x", Bytes("x"));
        writer.flush();
        EXPECT_EQ(writer.failures(), 1);
        // There is no flush after these: the end of the block destroys the writer, which must have
        // written all 20 files before they are read below.
        for (int i = 0; i < 20; ++i) writer.write(folder.path() / ("f" + std::to_string(i)), Bytes("data"));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadWholeFile(folder.path() / ("f" + std::to_string(i))), Bytes("data"));
}

// A full disk: the old file stays, the failure is said, readers get the
// kept bytes, and the next save of any file writes them. An export is said
// but not kept: it is not the program's file to write later.
TEST(BackgroundFileWriter, AFailedSaveIsSaidKeptForReadersAndWrittenWithTheNextSave) {
    TempFolder folder;
    const std::filesystem::path file = folder / "profile";
    const std::filesystem::path exported = folder / "export";
    varkel::testing::WriteText(file, "old");
    BackgroundFileWriter writer;
    std::atomic<bool> full = true;
    // A default error code means success. While full is set, the function returns before it
    // touches the disk, which is why the old text is still there afterwards.
    writer.setWriteFunction([&](const std::filesystem::path& path, std::span<const uint8_t> bytes) {
        if (full) return std::make_error_code(std::errc::no_space_on_device);
        std::error_code error;
        WriteFileAtomically(path, bytes, &error);
        return error;
    });
    std::mutex mutex;
    std::vector<FileWriteFailure> said;
    writer.setFailureHandler([&](const FileWriteFailure& failure) {
        std::lock_guard lock(mutex);
        said.push_back(failure);
    });

    writer.write(file, Bytes("new"));
    writer.flush();
    // The export's save retries the kept profile first: it fails again,
    // unsaid, since nothing new is to be said about it.
    writer.write(exported, Bytes("copy"), false);
    writer.flush();
    {
        std::lock_guard lock(mutex);
        // Two reports for three failed attempts, as the profile's retry is silent. kept tells a
        // save that will be tried again from one that is dropped.
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[0].path, file);
        EXPECT_EQ(said[0].error, std::errc::no_space_on_device);
        EXPECT_TRUE(said[0].kept);
        EXPECT_EQ(said[1].path, exported);
        EXPECT_FALSE(said[1].kept);
    }
    EXPECT_EQ(varkel::testing::ReadText(file), "old");
    EXPECT_EQ(writer.pending(file), Bytes("new"));
    EXPECT_FALSE(writer.pending(exported).has_value());

    // With room again, saving an unrelated file must carry the kept profile along. The export was
    // not kept, so it still does not exist.
    full = false;
    writer.write(folder / "other", Bytes("other"));
    writer.flush();
    EXPECT_EQ(varkel::testing::ReadText(file), "new");
    EXPECT_FALSE(writer.pending(file).has_value());
    EXPECT_FALSE(std::filesystem::exists(exported));
    // The profile's first save, its retry and the export make three; the saves after the disk has
    // room add none.
    EXPECT_EQ(writer.failures(), 3);
}

TEST(BackgroundFileWriter, QueuedProfileSavesHoldTheRecordsAsTheyWereWhenQueued) {
    TempFolder queued;
    ProfileSet set;
    set.ChangeAsLoaded(2, [&](ProfileRecord& r) { r.name.setText(u"Raid"); });
    set.ChangeAsLoaded(2, [&](ProfileRecord& r) { r.settings.block.brightness = 1; });
    std::vector<std::vector<uint8_t>> expected;
    for (int i = 0; i < kProfileCount; ++i) {
        ProfileRecord record = set.stored(i);
        record.checksum.set(RecordChecksum(record));
        expected.emplace_back(record.bytes(), record.bytes() + sizeof record);
    }
    {
        ProfileStore store(queued.path(), set);
        store.SaveProfiles(-1);
        // The records are copied when queued: later edits are not written.
        set.ChangeAsLoaded(2, [&](ProfileRecord& r) { r.name.setText(u"Later"); });
        store.flush();
    }
    for (int i = 0; i < kProfileCount; ++i) EXPECT_EQ(ReadWholeFile(ProfileFilePath(queued.path(), i)), expected[i]) << i;
}

// Writes queued under a hold that fail at once (a read-only folder) are
// said together once the hold ends: every failure, the last one marked as
// ending the batch, none before the release.
TEST(BackgroundFileWriter, FailuresUnderAHoldAreSaidTogetherAfterTheRelease) {
    TempFolder folder;
    BackgroundFileWriter writer;
    writer.setWriteFunction([](const std::filesystem::path&, std::span<const uint8_t>) {
        return std::make_error_code(std::errc::read_only_file_system);
    });
    std::mutex mutex;
    std::condition_variable saidMore;
    std::vector<std::pair<std::string, bool>> said;
    writer.setFailureHandler([&](const FileWriteFailure& f) {
        std::lock_guard lock(mutex);
        said.emplace_back(f.path.filename().string(), f.endsBatch);
        saidMore.notify_all();
    });
    writer.holdFailures();
    writer.holdFailures();  // nested, as a save inside a save
    for (const char* name : {"a", "b", "c"}) writer.write(folder / name, Bytes(name));
    writer.flush();
    writer.releaseFailures();
    writer.flush();
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(said.empty());
    }
    writer.releaseFailures();
    // Said by the worker once it wakes.
    std::unique_lock lock(mutex);
    EXPECT_TRUE(saidMore.wait_for(lock, std::chrono::seconds(5), [&] { return said.size() >= 3; }));
    EXPECT_EQ(said, (std::vector<std::pair<std::string, bool>>{{"a", false}, {"b", false}, {"c", true}}));
    EXPECT_EQ(writer.failures(), 3);
}
