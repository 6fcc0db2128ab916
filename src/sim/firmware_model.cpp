/*
 * Plays the keyboard's side of the protocol against two memory images: the stored one, which
 * lasts, and a preview that the LEDs show while it is open. Output reports are decoded and carried
 * out, and their answers join a queue that the caller empties with takeEvents; feature reports are
 * answered directly in the return value. Memory writes go to one image or the other depending on
 * the preview flags, and a commit copies the preview into the stored image. Changes to the stored
 * image raise a revision counter. Injected faults act around this path, refusing a command before
 * it runs or dropping and delaying its answer afterwards.
 */
#include "sim/firmware_model.h"

#include <algorithm>
#include <cstring>

#include "sim/keyboard_layout.h"
#include "sim/led_renderer.h"

namespace varkel::sim {

namespace {

// Where an address lies in the keyboard's memory: the three areas laid over
// one 16-bit address space.
struct AreaSpan {
    uint16_t start;
    std::size_t size;
};
constexpr AreaSpan kSettingsSpan{kSettingsAddress, kSettingsAreaSize};
constexpr AreaSpan kColourSpan{kColourAddress, kColourAreaSize};
constexpr AreaSpan kSlotSpan{kSlotAddress, kSlotAreaSize};

// The area is picked by its start address alone, so the span must be one of the three above; any
// other would be taken for the slots. Offsets into the returned bytes are device addresses minus
// the span's start, which relies on the structs being laid out byte for byte like the device
// memory.
uint8_t* AreaBytes(DeviceImage& image, const AreaSpan& span) {
    if (span.start == kSettingsAddress) return reinterpret_cast<uint8_t*>(&image.settings);
    if (span.start == kColourAddress) return reinterpret_cast<uint8_t*>(&image.colours);
    return reinterpret_cast<uint8_t*>(&image.slots);
}

// Casts const away only to share the selection above; the result is const again, so nothing is
// written through it.
const uint8_t* AreaBytes(const DeviceImage& image, const AreaSpan& span) {
    return AreaBytes(const_cast<DeviceImage&>(image), span);
}

// The address is widened to 32 bits so that the sum cannot wrap: 0xFFFF plus 59 gives 0x1003A and
// fails the test instead of coming out as a small address.
bool Inside(const AreaSpan& span, uint32_t address, int count) {
    return address >= span.start && address + static_cast<uint32_t>(count) <= span.start + span.size;
}

// Sums the first `covered` bytes of the area and stores the result in its checksum field. It must
// run after the last change to those bytes.
template <typename T>
void SetChecksum(T& area, std::size_t covered) {
    area.checksum.set(Checksum16(reinterpret_cast<const uint8_t*>(&area), covered));
}

void SealSettings(DeviceImage& image) { SetChecksum(image.settings, sizeof(SettingsBlock)); }
void SealColours(DeviceImage& image) { SetChecksum(image.colours, sizeof image.colours.maps); }

}  // namespace


// The sizes leave out the id byte, for example 6 × 18 × 3 = 324 for the LED colours. Ids 32 to 35
// have a size although getFeature refuses to read them.
int FeatureDataSize(uint8_t id) {
    switch (id) {
        case feature::kDescription: return 7;
        case feature::kKeyToLed: return 256;
        case feature::kKeyMatrix: return kSimKeyRows * kSimKeyColumns;
        case feature::kLedColours: return kSimLedRows * kSimLedColumns * 3;
        case feature::kSettingsArea: return static_cast<int>(kSettingsAreaSize);
        case feature::kColourArea: return static_cast<int>(kColourAreaSize);
        case feature::kUploadState: return 1;
        case 32: case 33: case 34: case 35: return kColourMapSize;
        default: return 0;
    }
}

DeviceImage FirmwareModel::FactoryImage() {
    ProfileRecord record;
    ResetRecord(record, 0);
    DeviceImage image{};
    CopyRecordToImage(record, image);
    return image;
}

FirmwareModel::FirmwareModel() : FirmwareModel(FactoryImage()) {}

// The preview starts as a copy, so previewImage() has sensible content before a preview was ever
// opened. The revision stays 0, since loading an image here is not a change to save.
FirmwareModel::FirmwareModel(const DeviceImage& stored) : stored_(stored), preview_(stored) {}

// An open preview keeps its own copy: the LEDs go on showing it, and a later commit would replace
// the image set here.
void FirmwareModel::setImage(const DeviceImage& image) {
    stored_ = image;
    touchStored();
}

// The counters restart, so each selector's `skip` and `count` are measured from this call. A
// colour upload already running keeps its deadline, which was fixed when its map arrived.
void FirmwareModel::setFaults(const FirmwareFaults& faults) {
    faults_ = faults;
    dropSeen_ = 0;
    delaySeen_ = 0;
    refuseSeen_ = 0;
    outputsAnswered_ = 0;
}

void FirmwareModel::damageArea(MemoryArea area) {
    U16LE* sum = nullptr;
    switch (area) {
        case MemoryArea::Settings: sum = &stored_.settings.checksum; break;
        case MemoryArea::Colours: sum = &stored_.colours.checksum; break;
        // Relies on the slot enumerators being consecutive: Slot2 minus Slot0 gives index 2.
        default: sum = &stored_.slots[static_cast<int>(area) - static_cast<int>(MemoryArea::Slot0)].checksum;
    }
    // Flipping a fixed non-zero set of bits is sure to alter the sum, but a second call on the
    // same area restores it.
    sum->set(static_cast<uint16_t>(sum->get() ^ 0x5A5A));
    touchStored();
}

std::vector<FirmwareEvent> FirmwareModel::takeEvents() {
    std::vector<FirmwareEvent> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

// ---- Output reports

void FirmwareModel::record(HostReport report) {
    recorded_.push_back(std::move(report));
    // The observer gets a reference into recorded_, which stays good only until the list grows or
    // is cleared.
    if (observer_) observer_(recorded_.back());
}

bool FirmwareModel::handleOutput(std::span<const uint8_t> report, int64_t nowMs) {
    (void)nowMs;
    if (!plugged_ || report.empty() || report.size() > static_cast<std::size_t>(kReportLength) ||
        report[0] != kCommandReportId)
        return false;
    if (recording_) record({HostReport::Kind::Output, {report.begin(), report.end()}, 0});

    // A short report reads as if padded with zeros to its full length.
    std::array<uint8_t, kReportLength> r{};
    std::copy(report.begin(), report.end(), r.begin());
    const uint8_t command = r[1];
    // Low byte first: 0x34 then 0x12 gives 0x1234.
    const uint16_t param = static_cast<uint16_t>(r[2] | (r[3] << 8));
    // The data starts at byte 5 of 64, so 59 bytes are left. The limit keeps both the write source
    // here and the read reply inside their 64-byte buffers, whatever length the host claims.
    const int length = std::min<int>(r[4], kMaxChunk);
    const uint8_t* data = &r[5];

    // Decided before the switch, so a refused command changes no memory and no preview state. Its
    // reply still goes through answer and can itself be dropped or delayed.
    if (selects(faults_.refuseAcks, refuseSeen_, command)) {
        answer(command, ackReport(command, kAckRefused));
        ++outputsAnswered_;
        return true;
    }
    switch (command) {
        case cmd::kGetState:
            answer(command, stateReport(cmd::kGetState));
            break;
        case cmd::kBeginWrite:
            // Ends preview writing too, so the memory writes that follow reach the stored image.
            closePreview();
            writeOpen_ = true;
            answer(command, ackReport(command, kAckOk));
            break;
        case cmd::kEndWrite:
            writeOpen_ = false;
            answer(command, ackReport(command, kAckOk));
            break;
        case cmd::kReadMemory:
            answer(command, readMemoryReport(param, length));
            break;
        case cmd::kWriteSlots:
        case cmd::kWriteSettingsColours:
            answer(command, ackReport(command, writeMemory(command, param, length, data)));
            break;
        case cmd::kBeginPreview:
            // Copies only when no preview is open; a repeated begin resumes writing and keeps what
            // was previewed so far.
            if (!previewOpen_) preview_ = stored_;
            previewOpen_ = true;
            previewWriting_ = true;
            answer(command, ackReport(command, kAckOk));
            break;
        case cmd::kEndPreview:
            // Only the routing of writes changes. The preview stays open and on the LEDs until it
            // is committed or closed.
            previewWriting_ = false;
            answer(command, ackReport(command, kAckOk));
            break;
        case cmd::kCommitPreview:
            commitPreview();
            answer(command, ackReport(command, kAckOk));
            break;
        case cmd::kFactoryReset:
            closePreview();
            writeOpen_ = false;
            stored_ = FactoryImage();
            touchStored();
            answer(command, ackReport(command, kAckOk));
            break;
        default:
            // Every command is answered with its own code, so the host never
            // waits out its time-out on a code this keyboard does not know.
            answer(command, ackReport(command, kAckRefused));
            break;
    }

    ++outputsAnswered_;
    // Runs after the answer is queued, so the caller sees that answer before the Unplugged event.
    // With a value of 3, the third report is carried out and then the keyboard goes. Reports whose
    // answer was dropped count as well.
    if (faults_.goAwayAfterReports >= 0 && outputsAnswered_ >= faults_.goAwayAfterReports) unplug();
    return true;
}

void FirmwareModel::answer(uint8_t command, std::vector<uint8_t> report) {
    // Tested before the delay, so a dropped answer does not advance the delay selector's count.
    if (selects(faults_.dropAcks, dropSeen_, command)) return;
    FirmwareEvent e;
    e.report = std::move(report);
    if (selects(faults_.delayAcks, delaySeen_, command)) e.extraDelayMs = faults_.ackDelayMs;
    events_.push_back(std::move(e));
}

// `seen` counts only commands that match the selector, and the caller keeps one counter per fault.
// With skip 1 and count 2, matching commands number 0 and 3 are left alone while 1 and 2 are
// chosen.
bool FirmwareModel::selects(const AckSelector& selector, int& seen, uint8_t command) {
    if (!selector.active()) return false;
    if (selector.command >= 0 && selector.command != command) return false;
    const int index = seen++;
    if (index < selector.skip) return false;
    return selector.count < 0 || index < selector.skip + selector.count;
}

std::vector<uint8_t> FirmwareModel::ackReport(uint8_t command, uint8_t status) const {
    std::vector<uint8_t> r(kReportLength, 0);
    r[0] = kCommandReportId;
    r[1] = command;
    r[2] = status;
    return r;
}

std::vector<uint8_t> FirmwareModel::stateReport(uint8_t code) const {
    std::vector<uint8_t> r(kReportLength, 0);
    r[0] = kCommandReportId;
    r[1] = code;
    // The first 32 settings bytes go to bytes 2 to 33 and the rest stay zero. They come from the
    // stored image even while a preview is showing.
    std::memcpy(&r[2], &stored_.settings, 32);
    return r;
}

std::vector<uint8_t> FirmwareModel::readMemoryReport(uint16_t address, int count) const {
    std::vector<uint8_t> r(kReportLength, 0);
    r[0] = kCommandReportId;
    r[1] = cmd::kReadMemory;
    r[2] = static_cast<uint8_t>(address);
    r[3] = static_cast<uint8_t>(address >> 8);
    r[4] = static_cast<uint8_t>(count);
    // Bytes outside the three areas read as erased memory.
    for (int i = 0; i < count; ++i) {
        // The address wraps at 16 bits, so a read that passes 0xFFFF continues at 0.
        const uint16_t a = static_cast<uint16_t>(address + i);
        uint8_t value = 0xFF;
        for (const AreaSpan& span : {kSettingsSpan, kColourSpan, kSlotSpan})
            if (Inside(span, a, 1)) value = AreaBytes(stored_, span)[a - span.start];
        r[5 + i] = value;
    }
    return r;
}

DeviceImage& FirmwareModel::writeTarget() { return previewWriting_ ? preview_ : stored_; }

uint8_t FirmwareModel::writeMemory(uint8_t command, uint16_t address, int count, const uint8_t* data) {
    // Each command reaches only its own areas, and a chunk must lie wholly
    // inside one of them; anything else is refused and nothing is written.
    const AreaSpan* span = nullptr;
    if (command == cmd::kWriteSlots) {
        if (Inside(kSlotSpan, address, count)) span = &kSlotSpan;
    } else if (Inside(kSettingsSpan, address, count)) {
        span = &kSettingsSpan;
    } else if (Inside(kColourSpan, address, count)) {
        span = &kColourSpan;
    }
    if (span == nullptr) return kAckRefused;
    DeviceImage& target = writeTarget();
    // The bytes land exactly as sent, and no checksum is recomputed.
    std::memcpy(AreaBytes(target, *span) + (address - span->start), data, static_cast<std::size_t>(count));
    // Preview writes leave the revision alone, because they give the owner nothing to save.
    if (&target == &stored_) touchStored();
    return kAckOk;
}

// The preview image keeps its old content; the next opening overwrites it with a fresh copy of the
// stored one.
void FirmwareModel::closePreview() {
    previewOpen_ = false;
    previewWriting_ = false;
}

void FirmwareModel::commitPreview() {
    if (!previewOpen_) return;
    // The keyboard keeps what it shows, as self-consistent areas: the preview
    // maps came without a checksum and the settings may carry a stale one.
    stored_.settings = preview_.settings;
    stored_.colours = preview_.colours;
    // The slot areas are taken over with whatever checksums they carry; only the settings and
    // colours are sealed again below.
    std::memcpy(stored_.slots, preview_.slots, sizeof stored_.slots);
    SealSettings(stored_);
    SealColours(stored_);
    touchStored();
    closePreview();
}

// ---- Feature reports

std::optional<std::vector<uint8_t>> FirmwareModel::getFeature(uint8_t id, int length, int64_t nowMs) {
    if (recording_) record({HostReport::Kind::GetFeature, {id}, length});
    const int size = FeatureDataSize(id);
    // The asked length must include the id byte, so the one-byte upload state needs at least 2.
    if (!plugged_ || size == 0 || id >= feature::kPreviewMap0 || length < size + 1) return std::nullopt;

    std::vector<uint8_t> r(static_cast<std::size_t>(size) + 1, 0);
    r[0] = id;
    uint8_t* out = &r[1];
    switch (id) {
        case feature::kDescription: {
            const auto d = KeyboardDescription();
            std::copy(d.begin(), d.end(), out);
            break;
        }
        case feature::kKeyToLed: {
            const auto t = KeyToLedTable();
            std::copy(t.begin(), t.end(), out);
            break;
        }
        case feature::kKeyMatrix: {
            const auto m = KeyMatrixTable();
            std::copy(m.begin(), m.end(), out);
            break;
        }
        case feature::kLedColours: {
            const auto leds = liveLedColours(nowMs);
            std::copy(leds.begin(), leds.end(), out);
            break;
        }
        case feature::kSettingsArea:
            std::memcpy(out, &stored_.settings, kSettingsAreaSize);
            break;
        case feature::kColourArea:
            std::memcpy(out, &stored_.colours, kColourAreaSize);
            break;
        case feature::kUploadState:
            // The deadline starts at 0, so before any preview map the state reads 1 for every time
            // from 0 on.
            out[0] = (!uploadNeverDone_ && nowMs >= uploadDoneAtMs_) ? 1 : 0;
            break;
        default:
            break;
    }
    return r;
}

bool FirmwareModel::setFeature(std::span<const uint8_t> report, int64_t nowMs) {
    if (recording_ && !report.empty())
        record({HostReport::Kind::SetFeature, {report.begin(), report.end()}, 0});
    if (!plugged_ || report.empty()) return false;
    const uint8_t id = report[0];
    // These checks keep the map index below within 0 to 3 and the copy within the report.
    if (id < feature::kPreviewMap0 || id > feature::kPreviewMap0 + 3 ||
        report.size() != static_cast<std::size_t>(kColourMapSize) + 1)
        return false;
    // A preview map shows at once, opening a preview when none is open.
    if (!previewOpen_) preview_ = stored_;
    // Memory writes are not redirected by this: unless 0x21 has also been received, they still go
    // to the stored image.
    previewOpen_ = true;
    std::memcpy(&preview_.colours.maps[id - feature::kPreviewMap0], &report[1], kColourMapSize);
    uploadNeverDone_ = faults_.colourUploadMs < 0;
    // Each new map restarts the wait. With 200 ms, a map taken at 1000 makes the state read 0
    // until 1200.
    uploadDoneAtMs_ = nowMs + std::max(faults_.colourUploadMs, 0);
    return true;
}

std::array<uint8_t, 3 * 6 * 18> FirmwareModel::liveLedColours(int64_t nowMs) const {
    const DeviceImage& shown = previewOpen_ ? preview_ : stored_;
    return RenderLeds(shown.settings.block, shown.colours, nowMs);
}

// ---- The keyboard's own side

std::optional<uint8_t> FirmwareModel::pressKey(int key) {
    if (!plugged_ || key < 0 || key >= kProgrammableKeys) return std::nullopt;
    const FunctionBlock& block = stored_.slots[key].block;
    // Special functions (type 9) hold their code in the low byte of a
    // special-page press word; the codes with bit 7 set (launch, text,
    // profile keys, open window) are the computer's to perform.
    if (block.type() != kTypeSpecial || block.eventCount == 0) return std::nullopt;
    const uint16_t word = block.events[0].get();
    // A word 0x3085 passes and yields code 0x85, while 0x3005 has bit 7 clear and returns nothing.
    // Only the first event of the block is looked at.
    if ((word & 0xF000) != 0x3000 || (word & 0x80) == 0) return std::nullopt;
    const auto code = static_cast<uint8_t>(word);
    std::vector<uint8_t> r(kReportLength, 0);
    r[0] = kCommandReportId;
    r[1] = cmd::kKeyAction;
    r[2] = code;
    // Queued directly instead of through answer, so the acknowledgement faults do not touch key
    // events.
    events_.push_back({FirmwareEvent::Kind::InputReport, std::move(r), 0});
    return code;
}

bool FirmwareModel::changeLighting(const LightingChange& change) {
    if (!plugged_) return false;
    // All values are checked before any is applied, so a change takes effect whole or not at all.
    if ((change.brightness && *change.brightness > 4) || (change.activeSlot && *change.activeSlot > 3) ||
        (change.effect && *change.effect >= kEffectCount) || (change.speed && *change.speed > 3))
        return false;
    // The order matters: the slot is switched first, so effect and speed go to the new one. Slot
    // 2, effect 4 and speed 1 set slotEffect[2] to 4 and then effectParams[4].speed to 1. The mask
    // and the range test guard the array indexes against odd values already in memory.
    auto apply = [&change](DeviceImage& image) {
        SettingsBlock& s = image.settings.block;
        if (change.brightness) s.brightness = *change.brightness;
        if (change.activeSlot) s.activeLightSlot = *change.activeSlot;
        const int slot = s.activeLightSlot & 3;
        if (change.effect) s.slotEffect[slot] = *change.effect;
        if (change.speed && s.slotEffect[slot] < kEffectCount) s.effectParams[s.slotEffect[slot]].speed = *change.speed;
        if (change.brightness || change.speed) s.lightEnable = 1;
        SealSettings(image);
    };
    apply(stored_);
    // The LEDs show the preview while it is open, so it needs the change too; its other content is
    // kept.
    if (previewOpen_) apply(preview_);
    touchStored();
    events_.push_back({FirmwareEvent::Kind::InputReport, stateReport(cmd::kGetState), 0});
    std::vector<uint8_t> changed(kReportLength, 0);
    changed[0] = kCommandReportId;
    changed[1] = cmd::kDataChanged;
    events_.push_back({FirmwareEvent::Kind::InputReport, std::move(changed), 0});
    return true;
}

void FirmwareModel::unplug() {
    // Returning early keeps it to one Unplugged event per removal. Events queued earlier stay in
    // the queue.
    if (!plugged_) return;
    plugged_ = false;
    // Power is gone: what was only previewed is lost, the memory stays.
    closePreview();
    writeOpen_ = false;
    events_.push_back({FirmwareEvent::Kind::Unplugged, {}, 0});
}

void FirmwareModel::plug() {
    if (plugged_) return;
    plugged_ = true;
    outputsAnswered_ = 0;
    // Clears the go-away fault so the keyboard does not leave again after the same number of
    // reports; the other faults stay in force.
    faults_.goAwayAfterReports = -1;
    events_.push_back({FirmwareEvent::Kind::Plugged, {}, 0});
}

}  // namespace varkel::sim
