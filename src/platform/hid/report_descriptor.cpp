/*
 * Reads a HID report descriptor into report lengths, report ids and the top-level usage, and
 * writes such a descriptor for a simulated keyboard. Parser::run cuts the bytes into items and
 * item() routes them by type: global items set state that lasts, local items last until the next
 * main item, and each Input, Output or Feature item adds size times count bits to the current
 * report id. finish() turns the sums into the layout and must come last, as it moves the result
 * out. BuildKeyboardDescriptor works the other way, through Append and AppendReport.
 */
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <climits>

namespace varkel::hid {
namespace {

// Item types and tags of short items (HID 1.11, 6.2.2).
enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag : uint8_t { kInput = 8, kOutput = 9, kCollection = 10, kFeature = 11, kEndCollection = 12 };
enum GlobalTag : uint8_t { kUsagePage = 0, kReportSize = 7, kReportId = 8, kReportCount = 9, kPush = 10, kPop = 11 };
enum LocalTag : uint8_t { kUsage = 0 };
constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr uint32_t kApplicationCollection = 1;
// Deeper Push nesting than any real device uses; bounds memory on hostile input.
constexpr size_t kMaxPushDepth = 64;
// Bit counts saturate here so that sums of huge sizes cannot overflow.
constexpr uint64_t kMaxBits = uint64_t{1} << 40;

// Push saves and Pop restores this as a whole, so a Pop brings back the earlier report id along
// with the size and count.
struct GlobalState {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

struct LocalState {
    bool hasUsage = false;
    uint32_t usage = 0;  // page in the high half when given as a 32-bit usage
    bool extended = false;
};

class Parser {
public:
    explicit Parser(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    ParsedDescriptor run() {
        size_t pos = 0;
        while (pos < bytes_.size()) {
            const uint8_t prefix = bytes_[pos];
            if (prefix == kLongItemPrefix) {
                // Long items carry no information we need: skip them whole.
                if (pos + 3 > bytes_.size()) return finish(false);
                // The second byte is the data length and the third a tag, so the whole item takes
                // 3 + size bytes: a length of 5 moves on by 8.
                const size_t size = bytes_[pos + 1];
                pos += 3 + size;
                if (pos > bytes_.size()) return finish(false);
                continue;
            }
            static constexpr size_t kSizes[4] = {0, 1, 2, 4};
            const size_t size = kSizes[prefix & 3];
            if (pos + 1 + size > bytes_.size()) return finish(false);
            uint32_t data = 0;
            // Data is little-endian: the bytes 06 19 FF split into size 2, type 1 (global), tag 0
            // (usage page) and the value 0xFF19.
            for (size_t i = 0; i < size; ++i) data |= uint32_t{bytes_[pos + 1 + i]} << (8 * i);
            item((prefix >> 2) & 3, prefix >> 4, data, size);
            pos += 1 + size;
        }
        return finish(depth_ == 0);
    }

private:
    void item(uint8_t type, uint8_t tag, uint32_t data, size_t size) {
        switch (type) {
        case kMain: mainItem(tag, data); break;
        case kGlobal: globalItem(tag, data, size); break;
        case kLocal: localItem(tag, data, size); break;
        default: break;  // reserved
        }
    }

    void mainItem(uint8_t tag, uint32_t data) {
        switch (tag) {
        // The item's flags are not looked at, so constant padding fields count towards the length
        // like data fields.
        case kInput: addBits(result_.inputLengths, inputBits_); break;
        case kOutput: addBits(result_.outputLengths, outputBits_); break;
        case kFeature: addBits(result_.featureLengths, featureBits_); break;
        case kCollection:
            // Only the first application collection at depth 0 names the device; nested or later
            // ones leave the usage alone, yet their reports still enter the length maps.
            if (depth_ == 0 && !foundTopLevel_ && (data & 0xFF) == kApplicationCollection) {
                foundTopLevel_ = true;
                const uint32_t usage = local_.usage;
                // Four data bytes carry the page too: 0xFF190001 gives page 0xFF19 and usage 1.
                // Shorter usages take the usage page in force at the collection.
                const uint32_t page = local_.extended ? usage >> 16 : global_.usagePage;
                result_.layout.usagePage = static_cast<uint16_t>(page);
                result_.layout.usage = static_cast<uint16_t>(usage & 0xFFFF);
            }
            ++depth_;
            break;
        case kEndCollection:
            if (depth_ == 0) ok_ = false;
            else --depth_;
            break;
        default: break;
        }
        // Local items describe only the next main item, whichever tag it has; without the reset, a
        // control's usage would name a following collection.
        local_ = {};
    }

    void globalItem(uint8_t tag, uint32_t data, size_t size) {
        switch (tag) {
        case kUsagePage: global_.usagePage = data; break;
        case kReportSize: global_.reportSize = data; break;
        case kReportCount: global_.reportCount = data; break;
        case kReportId:
            // Id 0 stands for "no report ids" in the maps, so it is refused as an id; the previous
            // id stays in force and parsing goes on.
            if (size == 0 || data == 0 || data > 0xFF) ok_ = false;
            else global_.reportId = static_cast<uint8_t>(data);
            break;
        case kPush:
            if (stack_.size() >= kMaxPushDepth) ok_ = false;
            else stack_.push_back(global_);
            break;
        case kPop:
            if (stack_.empty()) {
                ok_ = false;
            } else {
                global_ = stack_.back();
                stack_.pop_back();
            }
            break;
        default: break;  // logical/physical ranges and units do not change lengths
        }
    }

    void localItem(uint8_t tag, uint32_t data, size_t size) {
        // The first usage names a collection; later ones name its controls.
        if (tag == kUsage && !local_.hasUsage) {
            local_.hasUsage = true;
            local_.usage = data;
            local_.extended = size == 4;
        }
    }

    void addBits(std::map<uint8_t, int>& lengths, std::map<uint8_t, uint64_t>& bits) {
        uint64_t& total = bits[global_.reportId];
        const uint64_t added = uint64_t{global_.reportSize} * global_.reportCount;
        // Both terms are at most 2^40, so the sum cannot overflow. Fields of one report add up in
        // bits before rounding: eight 1-bit fields make one byte, not eight.
        total = std::min(kMaxBits, total + std::min(kMaxBits, added));
        // For id 9 with 63 fields of 8 bits: 504 bits, 63 bytes, and the id byte makes 64.
        const uint64_t bytes = (total + 7) / 8 + (global_.reportId != 0 ? 1 : 0);
        lengths[global_.reportId] = static_cast<int>(std::min<uint64_t>(bytes, INT_MAX));
    }

    ParsedDescriptor finish(bool cleanEnd) {
        result_.complete = cleanEnd && ok_;
        summarise(result_.inputLengths, result_.layout.inputIds, result_.layout.inputLength);
        summarise(result_.outputLengths, result_.layout.outputIds, result_.layout.outputLength);
        summarise(result_.featureLengths, result_.layout.featureIds, result_.layout.featureLength);
        return std::move(result_);
    }

    static void summarise(const std::map<uint8_t, int>& lengths, std::vector<uint8_t>& ids, int& longest) {
        for (const auto& [id, length] : lengths) {
            if (id != 0) ids.push_back(id);  // the map keeps them sorted
            longest = std::max(longest, length);
        }
    }

    std::span<const uint8_t> bytes_;
    ParsedDescriptor result_;
    GlobalState global_;
    LocalState local_;
    std::vector<GlobalState> stack_;
    std::map<uint8_t, uint64_t> inputBits_, outputBits_, featureBits_;
    int depth_ = 0;
    bool foundTopLevel_ = false;
    bool ok_ = true;
};

void Append(std::vector<uint8_t>& out, uint8_t prefix, uint32_t value, int bytes) {
    // Size code 3 in the prefix means 4 data bytes.
    out.push_back(static_cast<uint8_t>(prefix | (bytes == 4 ? 3 : bytes)));
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendReport(std::vector<uint8_t>& out, uint8_t id, uint8_t mainPrefix, long dataBytes) {
    // The builder sets Report Size 8 once, so this count is in bytes; it excludes the id byte.
    const auto count = static_cast<uint32_t>(std::clamp<long>(dataBytes, 1, 0xFFFF));
    Append(out, 0x84, id, 1);                       // Report ID
    // Usage is a local item and lapses at each main item, so it is repeated for every report.
    Append(out, 0x08, 0x01, 1);                     // Usage (vendor 1)
    Append(out, 0x94, count, count > 0xFF ? 2 : 1); // Report Count
    Append(out, mainPrefix, 0x02, 1);               // Data, Variable, Absolute
}

}  // namespace

ParsedDescriptor ParseReportDescriptor(std::span<const uint8_t> descriptor) {
    return Parser(descriptor).run();
}

ReportLayout ParseReportLayout(std::span<const uint8_t> descriptor) {
    return ParseReportDescriptor(descriptor).layout;
}

std::vector<uint8_t> BuildKeyboardDescriptor(const KeyboardMatrixSize& size) {
    constexpr uint8_t kInputItem = 0x80, kOutputItem = 0x90, kFeatureItem = 0xB0;
    std::vector<uint8_t> out;
    Append(out, 0x04, 0xFF19, 2);  // Usage Page (vendor 0xFF19)
    Append(out, 0x08, 0xFF19, 2);  // Usage (0xFF19)
    Append(out, 0xA0, 0x01, 1);    // Collection (Application)
    Append(out, 0x14, 0x00, 1);    // Logical Minimum 0
    // Two data bytes, because HID reads logical limits as signed and a single 0xFF would be -1.
    Append(out, 0x24, 0xFF, 2);    // Logical Maximum 255
    Append(out, 0x74, 8, 1);       // Report Size 8
    AppendReport(out, 9, kInputItem, 63);
    AppendReport(out, 9, kOutputItem, 63);
    AppendReport(out, 16, kFeatureItem, 7);
    AppendReport(out, 17, kFeatureItem, 256);
    AppendReport(out, 18, kFeatureItem, long{size.keyRows} * size.keyColumns);
    // Three bytes per LED: 6 rows of 18 give 324, which needs the two-byte count, and the parsed
    // length becomes 325.
    AppendReport(out, 19, kFeatureItem, long{size.ledRows} * size.ledColumns * 3);
    AppendReport(out, 20, kFeatureItem, 166);
    AppendReport(out, 21, kFeatureItem, 1298);
    AppendReport(out, 22, kFeatureItem, 1);
    for (uint8_t id = 32; id <= 35; ++id) AppendReport(out, id, kFeatureItem, 324);
    out.push_back(0xC0);  // End Collection
    return out;
}

}  // namespace varkel::hid
