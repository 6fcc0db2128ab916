// Small helpers shared by the macro tests: ways to build and inspect macro
// files in a temporary program folder.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "macros/macro_file.h"
#include "support/temp_folder.h"

namespace varkel::test {

using varkel::testing::ReadBytes;
using varkel::testing::TempFolder;
using varkel::testing::WriteBytes;

inline std::vector<uint8_t> Bytes(const MacroFileImage& image) {
    return {image.bytes(), image.bytes() + kMacroFileSize};
}

inline ino_t Inode(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// A macro with `events` as its event words.
inline FunctionRecord Macro(std::u16string_view name, std::initializer_list<uint16_t> events) {
    FunctionRecord r = DefaultMacroRecord();
    r.header.name.setText(name);
    r.block.eventCount = static_cast<uint8_t>(events.size());
    int i = 0;
    for (const uint16_t w : events) r.block.events[i++].set(w);
    return r;
}

// A valid file image holding `macros`; the unused records are filled with a
// byte pattern so that a reader that drops or clears them shows up.
inline MacroFileImage FileImage(std::initializer_list<FunctionRecord> macros) {
    MacroFileImage image{};
    uint8_t* raw = image.bytes();
    for (std::size_t i = 2; i < kMacroChecksumOffset; ++i) raw[i] = static_cast<uint8_t>(i * 7 + 3);
    image.count.set(static_cast<uint16_t>(macros.size()));
    int i = 0;
    for (const FunctionRecord& r : macros) image.records[i++] = r;
    image.checksum.set(MacroFileChecksum(image));
    return image;
}

}  // namespace varkel::test
