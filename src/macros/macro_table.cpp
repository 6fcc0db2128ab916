/*
 * Keeps the macros in one file-shaped image and moves single records between it and workingRecord.
 * Edits go to workingRecord first; storeMacro copies it into a row, and selectWorkingRecord loads
 * a row back, replacing edits that were not stored. Adding, renaming and deleting change the image
 * in memory, so saveMacroFile has to follow to keep them. Loading and saving go through the
 * profile store when there is one, else straight to the file.
 */
#include "macros/macro_table.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "profiles/atomic_file.h"
#include "profiles/profile_store.h"

namespace varkel {

namespace {

// Formats `pattern` with `number` in its single "%d" / "%0Nd" placeholder
// ("%%" stands for "%"). The pattern is only ever read, never passed to
// printf. nullopt when there is not exactly one placeholder.
std::optional<std::string> FormatNamePattern(std::string_view pattern, int number) {
    std::string out;
    bool placed = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Reads an optional zero flag and width after the percent sign. For "%05d" the flag is set
        // and the width is 5. The loop stops once the width reaches 100, so it cannot grow past
        // 999.
        std::size_t j = i + 1;
        const bool zeroPad = j < pattern.size() && pattern[j] == '0';
        std::size_t width = 0;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100)
            width = width * 10 + static_cast<std::size_t>(pattern[j++] - '0');
        if (placed || j >= pattern.size() || pattern[j] != 'd') return std::nullopt;
        std::string digits = std::to_string(number);
        if (digits.size() < width) digits.insert(0, width - digits.size(), zeroPad ? '0' : ' ');
        out += digits;
        placed = true;
        // Leaves i on the "d", so the loop's ++i goes on behind the placeholder.
        i = j;
    }
    if (!placed) return std::nullopt;
    return out;
}

}  // namespace

MacroTable::MacroTable(std::filesystem::path file)
    : workingRecord(DefaultMacroRecord()), file_(std::move(file)), image_(std::make_unique<MacroFileImage>()) {}

// The store is kept as a plain pointer and must outlive the table.
MacroTable::MacroTable(ProfileStore& store) : MacroTable(store.macroFilePath()) { store_ = &store; }

MacroTable::MacroTable() : MacroTable(std::filesystem::path()) {}

MacroFileProblem MacroTable::loadMacroFile(bool terminateNames) {
    if (file_.empty()) return MacroFileProblem::None;
    MacroFileContents contents;
    if (!store_) {
        contents = ReadMacroFile(file_);
    } else if (const auto bytes = store_->readFile(file_, kMacroFileSize + 1)) {
        contents = ParseMacroFile(*bytes);
    } else {
        contents.problem = MacroFileProblem::Unreadable;
    }
    *image_ = contents.image;  // all zero when the file was not valid
    // The image is already empty here, so this writes the empty file that takes the bad one's
    // place.
    if (!contents.valid()) saveMacroFile();
    // Names are cut in memory, after the save above; the file gets them at the next saveMacroFile,
    // which also renews the checksum.
    if (terminateNames)
        for (int i = 0; i < count(); ++i) image_->records[i].header.name.terminate();
    return contents.problem;
}

bool MacroTable::saveMacroFile() {
    image_->checksum.set(MacroFileChecksum(*image_));
    if (file_.empty()) return true;
    if (store_) {
        // The store gets a copy of the bytes, so later edits do not reach a save that is still
        // queued.
        store_->writeFile(file_, std::vector<uint8_t>(image_->bytes(), image_->bytes() + kMacroFileSize));
        return true;
    }
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    return WriteFileAtomically(file_, std::span(image_->bytes(), kMacroFileSize));
}

std::vector<std::u16string> MacroTable::names() const {
    std::vector<std::u16string> list;
    for (int i = 0; i < count(); ++i) list.push_back(name(i));
    return list;
}

int MacroTable::findMacroByName(std::u16string_view wanted) const {
    for (int i = 0; i < count(); ++i)
        if (name(i) == wanted) return i;
    return -1;
}

int MacroTable::findMacroByEvents(const FunctionBlock& block) const {
    const auto wanted = MacroEvents(block);
    for (int i = 0; i < count(); ++i) {
        const FunctionBlock& candidate = image_->records[i].block;
        // Equal counts make both spans the same length, which the single size passed to memcmp
        // relies on. Two macros without events therefore match.
        if (candidate.eventCount != block.eventCount) continue;
        const auto events = MacroEvents(candidate);
        if (std::memcmp(events.data(), wanted.data(), wanted.size_bytes()) == 0) return i;
    }
    return -1;
}

int MacroTable::addMacro() {
    const int index = count();
    if (index >= kMaxMacros) return -1;
    // The count goes up first because storeMacro refuses a row at or past it.
    image_->count.set(static_cast<uint16_t>(index + 1));
    workingRecord = DefaultMacroRecord();
    storeMacro(index);
    return index;
}

bool MacroTable::storeMacro(int index) {
    if (index < 0 || index >= count()) return false;
    image_->records[index] = workingRecord;
    return true;
}

bool MacroTable::renameMacro(int index, std::u16string_view newName) {
    if (index < 0 || index >= count() || newName.empty()) return false;
    std::u16string_view kept = newName.substr(0, kMacroNameLength);
    // Never keep half of a surrogate pair at the cut.
    if (kept.size() < newName.size() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF)
        kept.remove_suffix(1);
    // The whole working record is stored, so other edits waiting in it are stored along with the
    // name.
    workingRecord.header.name.setText(kept);
    return storeMacro(index);
}

int MacroTable::deleteMacro(int index, int selectedRow) {
    const int n = count();
    if (index < 0 || index >= n) return selectedRow;
    // Records after the deleted one move down; the last slot keeps its bytes.
    std::memmove(&image_->records[index], &image_->records[index + 1],
                 sizeof(FunctionRecord) * static_cast<std::size_t>(n - 1 - index));
    image_->count.set(static_cast<uint16_t>(n - 1));

    // The row number is kept, not the macro: with 5 macros and row 3 selected, deleting row 1
    // leaves row 3 selected, which now holds the former row 4. If row 4 was selected, 4 < 4 fails
    // and row 3 is taken. Deleting the only macro gives -1.
    int select = -1;
    if (selectedRow >= 0) select = selectedRow < n - 1 ? selectedRow : n - 2;
    selectWorkingRecord(select);
    return select;
}

std::optional<std::u16string> MacroTable::firstFreeName(std::string_view pattern) const {
    for (int j = 0; j < kMaxMacros; ++j) {
        const auto text = FormatNamePattern(pattern, j);
        if (!text) return std::nullopt;
        std::u16string candidate;
        // Each byte becomes one UTF-16 unit. The cast keeps bytes above 0x7F from turning negative
        // where char is signed.
        for (const char c : *text) candidate.push_back(static_cast<unsigned char>(c));
        if (findMacroByName(candidate) < 0) return candidate;
    }
    return std::nullopt;
}

void MacroTable::selectWorkingRecord(int row) {
    if (row < 0 || row >= count()) {
        workingRecord = DefaultMacroRecord();
        return;
    }
    // Saved before the row is copied over the whole record, since the loop flags would otherwise
    // be lost.
    const FunctionHeader kept = workingRecord.header;
    workingRecord = image_->records[row];
    workingRecord.header.loopTimes = kept.loopTimes;
    workingRecord.header.loopUntilPress = kept.loopUntilPress;
    workingRecord.header.loopUntilRelease = kept.loopUntilRelease;
}

}  // namespace varkel
