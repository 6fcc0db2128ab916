/*
 * Turns the bytes of a macro file into a checked table image and writes nothing to disk.
 * ReadMacroFile fetches the bytes and hands them to ParseMacroFile, which tests the size, then the
 * macro count, then the checksum, and reports the first test that fails. A failed file comes back
 * as its problem plus an empty image, so a caller gets a whole table or none.
 */
#include "macros/macro_file.h"

#include <cstring>

#include "profiles/atomic_file.h"

namespace varkel {

std::string_view DescribeMacroFileProblem(MacroFileProblem problem) {
    switch (problem) {
        case MacroFileProblem::None: return "valid macro file";
        case MacroFileProblem::Unreadable: return "cannot read the macro file";
        case MacroFileProblem::WrongSize: return "not a macro file: it must be exactly 29504 bytes long";
        case MacroFileProblem::TooManyMacros: return "damaged macro file: it claims more than 100 macros";
        case MacroFileProblem::BadChecksum: return "damaged macro file: the checksum does not match";
    }
    return "unknown macro file problem";
}

uint16_t MacroFileChecksum(const MacroFileImage& image) {
    return Checksum16(image.bytes(), kMacroChecksumOffset);
}

MacroFileContents ParseMacroFile(std::span<const uint8_t> bytes) {
    MacroFileContents contents;
    if (bytes.size() != kMacroFileSize) {
        contents.problem = MacroFileProblem::WrongSize;
        return contents;
    }
    std::memcpy(contents.image.bytes(), bytes.data(), kMacroFileSize);
    if (contents.image.count.get() > kMaxMacros)
        contents.problem = MacroFileProblem::TooManyMacros;
    else if (contents.image.checksum.get() != MacroFileChecksum(contents.image))
        contents.problem = MacroFileProblem::BadChecksum;
    // Clearing also sets the count back to 0, which keeps macros() from spanning past the 100
    // records after a count such as 101.
    if (!contents.valid()) contents.image = MacroFileImage{};
    return contents;
}

MacroFileContents ReadMacroFile(const std::filesystem::path& path) {
    // One byte more than a macro file is enough to tell a long file.
    const auto bytes = ReadWholeFile(path, kMacroFileSize + 1);
    if (!bytes) {
        // ReadWholeFile refuses files above the limit; those are long, not unreadable.
        std::error_code error;
        // With the error_code overload a missing file sets error instead of throwing, and so ends
        // as Unreadable.
        const auto size = std::filesystem::file_size(path, error);
        MacroFileContents contents;
        contents.problem = !error && size > kMacroFileSize ? MacroFileProblem::WrongSize
                                                           : MacroFileProblem::Unreadable;
        return contents;
    }
    return ParseMacroFile(*bytes);
}

}  // namespace varkel
