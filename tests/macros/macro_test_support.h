// Small helpers shared by the macro tests: a temporary program folder and
// ways to build and inspect macro files.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "macros/macro_file.h"

namespace varkel::test {

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varkel-macros-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> Bytes(const MacroFileImage& image) {
    return {image.bytes(), image.bytes() + kMacroFileSize};
}

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
