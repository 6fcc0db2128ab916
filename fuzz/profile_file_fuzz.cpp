// Profile files: validation of any bytes, and the description of any record.
// The first byte of an input picks the part of the record that is described
// and the rest is the file: the whole description is thousands of JSON
// values, far more work per run than reading the file.
#include <algorithm>
#include <cstring>

#include "cli/record_json.h"
#include "profiles/profile_files.h"

using namespace varkel;

namespace {

// Descriptions are built from UTF-16 fields and fixed texts, so they are
// valid UTF-8: dump() throws otherwise.
void Describe(const nlohmann::ordered_json& description) { (void)description.dump(); }

void DescribePart(uint8_t pick, const ProfileRecord& record, const Localisation& texts) {
    constexpr int kParts = 3 + kProgrammableKeys + kColourMapCount;
    const int part = pick % kParts;
    if (part == 0) {
        Describe(ProfileFieldsJson(record));
    } else if (part == 1) {
        Describe(SettingsBlockJson(record.settings.block, texts));
    } else if (part == 2) {
        Describe(ProfileChecksumsJson(record));
    } else if (part < 3 + kProgrammableKeys) {
        Describe(ProfileSlotJson(record, part - 3, texts));
    } else {
        Describe(KeyColourMapJson(record.keyColours.maps[part - 3 - kProgrammableKeys]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const Localisation texts = EnglishTexts();
    const std::span<const uint8_t> file(data + 1, size - 1);

    // The file as it stands is accepted only as one record whose checksum holds.
    if (const auto read = ParseProfileFile(file)) {
        if (file.size() != sizeof *read || std::memcmp(read->bytes(), file.data(), file.size()) != 0 ||
            RecordChecksum(*read) != read->checksum.get())
            __builtin_trap();
    }

    // The same bytes as a record (cut, or filled up with zeros) with its
    // checksum made right are accepted unchanged, whatever else they hold.
    ProfileRecord record{};
    std::memcpy(record.bytes(), file.data(), std::min(file.size(), sizeof record));
    record.checksum.set(RecordChecksum(record));
    const auto sealed = ParseProfileFile(std::span<const uint8_t>(record.bytes(), sizeof record));
    if (!sealed || std::memcmp(sealed->bytes(), record.bytes(), sizeof record) != 0) __builtin_trap();

    DescribePart(data[0], *sealed, texts);
    return 0;
}
