// Profile files: validation of any bytes, and the description of any record.
#include <cstring>

#include "cli/record_json.h"
#include "profiles/profile_files.h"

using namespace varkel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Localisation texts = EnglishTexts();
    const auto record = ParseProfileFile(std::span<const uint8_t>(data, size));
    if (record && RecordChecksum(*record) != record->checksum.get()) __builtin_trap();

    // Whatever a record holds, describing it stays within its bytes; input
    // that is not a valid file is described as a record of its first bytes.
    ProfileRecord any;
    if (record) {
        any = *record;
    } else {
        std::memset(any.bytes(), 0, sizeof any);
        std::memcpy(any.bytes(), data, size < sizeof any ? size : sizeof any);
    }
    (void)ProfileRecordJson(any, texts).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return 0;
}
