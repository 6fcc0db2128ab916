#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "profiles/atomic_file.h"
#include "profiles/background_file_writer.h"
#include "profiles/profile_files.h"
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
    writer.flush();
    EXPECT_EQ(ReadWholeFile(folder.path() / "a"), Bytes("a49"));
    EXPECT_EQ(ReadWholeFile(folder.path() / "b"), Bytes("b49"));
    EXPECT_EQ(writer.failures(), 0);
}

TEST(BackgroundFileWriter, CountsFailuresAndFinishesQueuedWritesWhenDestroyed) {
    TempFolder folder;
    {
        BackgroundFileWriter writer;
        writer.write(folder.path() / "missing-folder" / "x", Bytes("x"));
        writer.flush();
        EXPECT_EQ(writer.failures(), 1);
        for (int i = 0; i < 20; ++i) writer.write(folder.path() / ("f" + std::to_string(i)), Bytes("data"));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadWholeFile(folder.path() / ("f" + std::to_string(i))), Bytes("data"));
}

TEST(BackgroundFileWriter, QueuedProfileSavesMatchTheSynchronousOnes) {
    TempFolder queued, direct;
    ProfileSet set;
    set.profiles[2].name.setText(u"Raid");
    set.profiles[2].settings.block.brightness = 1;
    {
        BackgroundFileWriter writer;
        QueueProfileSaves(set, queued.path(), -1, writer);
        // The records are copied when queued: later edits are not written.
        set.profiles[2].name.setText(u"Later");
        writer.flush();
    }
    set.profiles[2].name.setText(u"Raid");
    SaveProfiles(set, direct.path(), -1);
    for (int i = 0; i < kProfileCount; ++i)
        EXPECT_EQ(ReadWholeFile(ProfileFilePath(queued.path(), i)), ReadWholeFile(ProfileFilePath(direct.path(), i)))
            << i;
}
