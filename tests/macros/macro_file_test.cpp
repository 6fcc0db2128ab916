/*
 * Pins the byte layout of the macro file and what loading and saving do to the table and the disk.
 * The file has 29,504 bytes: a two-byte count, 100 records of 295 bytes, and a two-byte checksum
 * at offset 29502. A load checks size, count and checksum, then either fills the table or empties
 * it and tries to write an empty file in place of the bad one. A save writes the table with a
 * matching checksum, and a failed save leaves the table as it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "macro_test_support.h"
#include "macros/macro_file.h"
#include "macros/macro_record.h"
#include "macros/macro_table.h"

using namespace varkel;
using namespace varkel::test;

namespace {

// What a rejected file is replaced by: all zero but the checksum of zeros.
std::vector<uint8_t> EmptyFileBytes() {
    std::vector<uint8_t> bytes(kMacroFileSize, 0);
    // The checksum starts at 0x8032 and adds each data byte, so a file of zeros ends in 0x8032,
    // stored low byte first.
    bytes[29502] = 0x32;
    bytes[29503] = 0x80;
    return bytes;
}

// Combines the bytes by hand, low byte first, so the result does not depend on the byte order of
// the host.
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

TEST(MacroRecord, TemplateAndDefaultRecordBytes) {
    const FunctionBlock block = MacroTemplate();
    const auto* b = reinterpret_cast<const uint8_t*>(&block);
    // Byte 3 is the event count, 0, yet bytes 4 and 5 already hold the word 0xC00A, a 10 ms delay.
    // It lies outside the count and so is not an event of the macro.
    const uint8_t head[] = {0x08, 0x07, 0x01, 0x00, 0x0A, 0xC0};
    EXPECT_EQ(0, std::memcmp(b, head, sizeof head));
    for (std::size_t i = sizeof head; i < sizeof block; ++i) EXPECT_EQ(b[i], 0) << i;

    const FunctionRecord record = DefaultMacroRecord();
    const auto* r = reinterpret_cast<const uint8_t*>(&record);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(r[i], 0) << i;  // empty name
    const uint8_t header[] = {1, 0x01, 20, 0, 0, 0, 1, 0, 0};  // offsets 32..40
    EXPECT_EQ(0, std::memcmp(r + 32, header, sizeof header));
    // The block must follow the 41-byte header (32 bytes of name, 9 of settings) directly. Padding
    // between them would shift the bytes that go to the file.
    EXPECT_EQ(0, std::memcmp(r + 41, b, sizeof block));
}

TEST(MacroRecord, EventsNeverReachPastTheBlock) {
    FunctionBlock block = MacroTemplate();
    EXPECT_EQ(MacroEvents(block).size(), 0u);
    block.eventCount = 3;
    EXPECT_EQ(MacroEvents(block).size(), 3u);
    block.eventCount = 125;
    EXPECT_EQ(MacroEvents(block).size(), 125u);
    block.eventCount = 255;  // a damaged count from a file or the keyboard
    // The count is one byte and can claim up to 255 events, but the block has room for 125 words,
    // so the view is cut there.
    EXPECT_EQ(MacroEvents(block).size(), 125u);
}

TEST(MacroFile, PathIsConfigMacroQrxInTheProgramFolder) {
    EXPECT_EQ(MacroFilePath("/opt/varkel"), std::filesystem::path("/opt/varkel/config/macro.qrx"));
}

TEST(MacroFile, LayoutOfAValidFile) {
    const MacroFileImage image = FileImage({Macro(u"Fire", {0x0004, 0xC014, 0x4004})});
    const std::vector<uint8_t> bytes = Bytes(image);
    EXPECT_EQ(U16At(&bytes[0]), 1);
    EXPECT_EQ(U16At(&bytes[2]), u'F');          // record 0 name
    EXPECT_EQ(bytes[2 + 41], 0x08);             // record 0 block: type
    EXPECT_EQ(bytes[2 + 44], 3);                // event count
    // The second event word is at offset 49: 2 bytes of file count, 41 of record header, 4 at the
    // head of the block, and 2 for the first word.
    EXPECT_EQ(U16At(&bytes[2 + 45 + 2]), 0xC014);
    // Recomputed here without the library's own function. The sum covers bytes 0 to 29501, unused
    // records included, and wraps at 16 bits.
    uint16_t sum = 0x8032;
    for (std::size_t i = 0; i < 29502; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
    EXPECT_EQ(U16At(&bytes[29502]), sum);

    const MacroFileContents parsed = ParseMacroFile(bytes);
    ASSERT_TRUE(parsed.valid());
    ASSERT_EQ(parsed.macros().size(), 1u);
    EXPECT_EQ(parsed.macros()[0].header.name.text(), u"Fire");
}

// Every way a file can fail: the table becomes empty and the file is
// rewritten as an empty table at once.
TEST(MacroFile, RejectedFilesAreReplacedByAnEmptyOne) {
    const std::vector<uint8_t> good = Bytes(FileImage({Macro(u"Fire", {0x0004, 0x4004}), Macro(u"Jump", {0x002C})}));

    std::vector<uint8_t> tooMany = good;
    tooMany[0] = 101;
    // A count of 101 is rejected even when the checksum matches it.
    const uint16_t sum = static_cast<uint16_t>(U16At(&good[29502]) + 101 - 2);
    tooMany[29502] = static_cast<uint8_t>(sum);
    tooMany[29503] = static_cast<uint8_t>(sum >> 8);

    auto changed = [&](std::size_t offset) {
        std::vector<uint8_t> b = good;
        // Flipping the lowest bit moves the byte by one, so the sum can no longer match. At offset
        // 0 the count becomes 3, which is still in range, so that case also fails on the checksum.
        b[offset] ^= 0x01;
        return b;
    };
    std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
    std::vector<uint8_t> longFile = good;
    longFile.push_back(0);
    std::vector<uint8_t> hugeFile = good;
    hugeFile.resize(200000, 0);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        MacroFileProblem problem;
    } cases[] = {
        {"29,503 bytes", shortFile, MacroFileProblem::WrongSize},
        {"29,505 bytes", longFile, MacroFileProblem::WrongSize},
        {"200,000 bytes", hugeFile, MacroFileProblem::WrongSize},
        {"empty", {}, MacroFileProblem::WrongSize},
        {"count 101", tooMany, MacroFileProblem::TooManyMacros},
        {"changed count", changed(0), MacroFileProblem::BadChecksum},
        {"changed name byte", changed(2), MacroFileProblem::BadChecksum},
        {"changed event byte", changed(2 + 295 + 45), MacroFileProblem::BadChecksum},
        {"changed byte of an unused record", changed(2 + 295 * 99 + 100), MacroFileProblem::BadChecksum},
        {"changed last data byte", changed(29501), MacroFileProblem::BadChecksum},
        {"changed checksum low byte", changed(29502), MacroFileProblem::BadChecksum},
        {"changed checksum high byte", changed(29503), MacroFileProblem::BadChecksum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto path = MacroFilePath(folder.path());
        WriteBytes(path, c.bytes);
        // Both readers must name the same problem. They run before the load below, because the
        // load replaces the file.
        EXPECT_EQ(ParseMacroFile(c.bytes).problem, c.problem);
        EXPECT_EQ(ReadMacroFile(path).problem, c.problem);
        EXPECT_EQ(ReadBytes(path), c.bytes) << "reading alone must not change the file";

        MacroTable table(path);
        table.addMacro();  // something in memory that the load must clear
        EXPECT_EQ(table.loadMacroFile(true), c.problem);
        EXPECT_EQ(table.count(), 0);
        // The whole image is compared, not just the count, so bytes left in unused records by the
        // added macro or the rejected file would show up.
        EXPECT_EQ(Bytes(table.image()), EmptyFileBytes());
        EXPECT_EQ(ReadBytes(path), EmptyFileBytes());
    }
}

TEST(MacroFile, MissingFileAndFolderAreCreatedEmpty) {
    TempFolder folder;
    const auto path = MacroFilePath(folder.path());
    EXPECT_EQ(ReadMacroFile(path).problem, MacroFileProblem::Unreadable);
    MacroTable table(path);
    // The result still tells why reading failed, although the load goes on to create the folder
    // and an empty file.
    EXPECT_EQ(table.loadMacroFile(false), MacroFileProblem::Unreadable);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(ReadBytes(path), EmptyFileBytes());
}

TEST(MacroFile, ValidFilesLoadAndAreNotRewritten) {
    for (const MacroFileImage& image : {FileImage({}), FileImage({Macro(u"Fire", {0x0004})})}) {
        TempFolder folder;
        const auto path = MacroFilePath(folder.path());
        WriteBytes(path, Bytes(image));
        // Equal contents cannot tell an untouched file from one rewritten with the same bytes. A
        // new file put in its place would have another inode.
        const ino_t before = Inode(path);

        MacroTable table(path);
        EXPECT_EQ(table.loadMacroFile(true), MacroFileProblem::None);
        EXPECT_EQ(table.count(), image.count.get());
        EXPECT_EQ(Bytes(table.image()), Bytes(image));
        EXPECT_EQ(Inode(path), before) << "a valid file is left alone";
    }
}

TEST(MacroFile, HundredMacrosAreValid) {
    MacroFileImage image = FileImage({});
    for (int i = 0; i < kMaxMacros; ++i) image.records[i] = Macro(u"M", {});
    image.count.set(100);
    // The checksum covers the count and the records, so it must be computed after both are set. A
    // stale one would get the file rejected.
    image.checksum.set(MacroFileChecksum(image));
    EXPECT_TRUE(ParseMacroFile(Bytes(image)).valid());
    EXPECT_EQ(ParseMacroFile(Bytes(image)).macros().size(), 100u);
}

TEST(MacroFile, LoadThenSaveIsByteExact) {
    TempFolder folder;
    const auto path = MacroFilePath(folder.path());
    const MacroFileImage image = FileImage({Macro(u"Fire", {0x0004, 0xC014, 0x4004}), Macro(u"Jump", {0x2001, 0x6001})});
    WriteBytes(path, Bytes(image));

    MacroTable table(path);
    ASSERT_EQ(table.loadMacroFile(false), MacroFileProblem::None);
    ASSERT_TRUE(table.saveMacroFile());
    // All bytes are compared, so a save must also carry the unused records through unchanged.
    EXPECT_EQ(ReadBytes(path), Bytes(image));
}

TEST(MacroFile, SaveWritesTheChecksumOfTheTable) {
    TempFolder folder;
    const auto path = MacroFilePath(folder.path());
    MacroTable table(path);
    // No file exists yet. The load leaves an empty table, which is why the first macro gets index
    // 0.
    table.loadMacroFile(false);
    ASSERT_EQ(table.addMacro(), 0);
    ASSERT_TRUE(table.renameMacro(0, u"Fire"));
    ASSERT_TRUE(table.saveMacroFile());

    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), kMacroFileSize);
    uint16_t sum = 0x8032;
    for (std::size_t i = 0; i < 29502; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
    EXPECT_EQ(U16At(&bytes[29502]), sum);
    EXPECT_EQ(U16At(&bytes[0]), 1);

    // A second table has to get the name from the disk, not from the memory of the first one.
    MacroTable again(path);
    EXPECT_EQ(again.loadMacroFile(true), MacroFileProblem::None);
    EXPECT_EQ(again.names(), std::vector<std::u16string>{u"Fire"});
}

TEST(MacroFile, UnwritableFileLeavesTableAndOldFile) {
    TempFolder folder;
    // The "config" name is taken by a plain file, so no macro file can be made.
    WriteBytes(folder.path() / "config", {1, 2, 3});
    MacroTable table(MacroFilePath(folder.path()));
    // Writing the empty replacement cannot work here either, but the load still reports the
    // reading problem and leaves a usable empty table, so the next add returns 0.
    EXPECT_EQ(table.loadMacroFile(false), MacroFileProblem::Unreadable);
    ASSERT_EQ(table.addMacro(), 0);
    EXPECT_FALSE(table.saveMacroFile());
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(ReadBytes(folder.path() / "config"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(MacroFile, FullLengthNamesAreCutWhenTheListIsFilled) {
    TempFolder folder;
    const auto path = MacroFilePath(folder.path());
    MacroFileImage image = FileImage({Macro(u"x", {})});
    for (int i = 0; i < 16; ++i) image.records[0].header.name.units[i].set(u'a' + i);  // no terminator
    // The name was changed after FileImage had set the checksum. Without a new one the load would
    // end in BadChecksum.
    image.checksum.set(MacroFileChecksum(image));
    WriteBytes(path, Bytes(image));

    MacroTable table(path);
    ASSERT_EQ(table.loadMacroFile(false), MacroFileProblem::None);
    EXPECT_EQ(table.record(0).header.name.units[15].get(), u'p') << "left as read without the list";
    ASSERT_EQ(table.loadMacroFile(true), MacroFileProblem::None);
    // Loading with true puts a zero over unit 15, the "p", which leaves 15 characters and a
    // terminator.
    EXPECT_EQ(table.record(0).header.name.units[15].get(), 0);
    EXPECT_EQ(table.name(0), u"abcdefghijklmno");
}
