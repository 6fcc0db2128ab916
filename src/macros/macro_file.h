// The macro file config/macro.qrx: exactly 29,504 bytes, a count, 100
// function records and a checksum. This header is all a reader of macro
// files needs: parse from bytes or from a path (never writing anything),
// tell whether the file is valid, walk the macros and name their events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "macros/event_word.h"
#include "macros/macro_record.h"
#include "profiles/profile_files.h"  // MacroFilePath
#include "profiles/profile_record.h"

namespace varkel {

constexpr int kMaxMacros = 100;

// The file's bytes; also the in-memory macro table.
struct MacroFileImage {
    U16LE count;                           // 0..100
    FunctionRecord records[kMaxMacros];    // records count..99 are carried along unchanged
    U16LE checksum;                        // Checksum16 of every byte before it

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

constexpr std::size_t kMacroFileSize = 29504;
constexpr std::size_t kMacroChecksumOffset = 29502;
static_assert(sizeof(MacroFileImage) == kMacroFileSize);
static_assert(alignof(MacroFileImage) == 1);
static_assert(offsetof(MacroFileImage, records) == 2);
static_assert(offsetof(MacroFileImage, checksum) == kMacroChecksumOffset);

enum class MacroFileProblem {
    None,
    Unreadable,     // missing or cannot be read
    WrongSize,      // not exactly 29,504 bytes
    TooManyMacros,  // count above 100
    BadChecksum,    // stored checksum differs from the bytes
};

// One line of English for a problem, for tools that report it.
std::string_view DescribeMacroFileProblem(MacroFileProblem problem);

// A parsed macro file. When the file is not valid the image is all zero
// (an empty table), as the program then treats it.
struct MacroFileContents {
    MacroFileImage image{};
    MacroFileProblem problem = MacroFileProblem::None;

    bool valid() const { return problem == MacroFileProblem::None; }
    int count() const { return image.count.get(); }
    // The macros: records 0..count-1.
    std::span<const FunctionRecord> macros() const {
        return {image.records, static_cast<std::size_t>(count())};
    }
};

// Checks the bytes of a macro file and copies them when valid.
MacroFileContents ParseMacroFile(std::span<const uint8_t> bytes);
// Reads and parses a file; never changes it.
MacroFileContents ReadMacroFile(const std::filesystem::path& path);

// The checksum a macro file image must carry.
uint16_t MacroFileChecksum(const MacroFileImage& image);

}  // namespace varkel
