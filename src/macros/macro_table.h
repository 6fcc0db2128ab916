// The macro table: up to 100 named macros in the order the macro window
// lists them, kept byte for byte as the macro file, plus the working record
// the macro window edits. Plain model: operations return row numbers, and a
// name list shown elsewhere mirrors the table row for row.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/macro_file.h"

namespace varkel {

class ProfileStore;

class MacroTable {
public:
    // `file` is where the table is loaded from and saved to (MacroFilePath),
    // read and written directly (the command-line tool, tests).
    explicit MacroTable(std::filesystem::path file);
    // The program's macro file, read and written through the store that
    // owns it (saves are written behind, reads see a pending save).
    explicit MacroTable(ProfileStore& store);
    // A table of no file, kept in memory only: a load keeps what it holds,
    // a save does nothing (a tool that must leave the program's files alone).
    MacroTable();

    // Reads the file. A missing, short, long or damaged file leaves an empty
    // table and is replaced at once by an empty file. With `terminateNames`
    // (done when the macro window fills its name list) every macro's name is
    // cut to 15 characters. Returns what was wrong with the file.
    MacroFileProblem loadMacroFile(bool terminateNames);
    // Stores the checksum and writes the whole table, creating the folder
    // when needed; the old file stays whole when this fails. Through a store
    // the save is queued and counts as done.
    bool saveMacroFile();

    int count() const { return image_->count.get(); }
    // Row `index` must be 0..99; rows from count() on are no macros.
    const FunctionRecord& record(int index) const { return image_->records[index]; }
    std::u16string name(int index) const { return image_->records[index].header.name.text(); }
    // The names of rows 0..count-1, for filling a list.
    std::vector<std::u16string> names() const;
    const MacroFileImage& image() const { return *image_; }

    // First macro whose name equals `name` exactly (case-sensitive), or -1.
    int findMacroByName(std::u16string_view name) const;
    // First macro with the same event count and event words, or -1; type,
    // code and repeat are not compared.
    int findMacroByEvents(const FunctionBlock& block) const;

    // Appends a macro: the working record becomes the default record and is
    // stored at the new row. Returns the new row, or -1 at 100 macros.
    int addMacro();
    // Copies the working record into row `index`; false outside 0..count-1.
    bool storeMacro(int index);
    // Gives the working record the first 15 characters of `name` and stores
    // it at `index`; false for an empty name or a row outside the table.
    bool renameMacro(int index, std::u16string_view name);
    // Removes row `index` and returns the row to select afterwards: the row
    // that was selected if it still exists, else the new last row, or -1 when
    // the table is empty or nothing was selected. The working record is
    // loaded from that row (selectWorkingRecord). An invalid index changes
    // nothing and returns `selectedRow`.
    int deleteMacro(int index, int selectedRow);
    // The first of pattern(0), pattern(1) ... pattern(99) that no macro is
    // named, where `pattern` holds one "%d" or "%0Nd" (e.g. "Copy-%05d");
    // nullopt when all are taken or the pattern has no such placeholder.
    std::optional<std::u16string> firstFreeName(std::string_view pattern) const;

    // Loads row `row` into the working record, keeping the working record's
    // three loop flags (the loop mode stays with the editor while the user
    // moves between macros); outside the table it becomes the default record.
    void selectWorkingRecord(int row);

    // The record the macro window edits and hands back to its caller.
    FunctionRecord workingRecord;

private:
    std::filesystem::path file_;
    ProfileStore* store_ = nullptr;
    std::unique_ptr<MacroFileImage> image_;
};

}  // namespace varkel
