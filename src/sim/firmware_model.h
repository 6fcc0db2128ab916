// The simulated keyboard's firmware: what the keyboard does with every output
// and feature report of the protocol, its memory image, its live LEDs and the
// events of its own keys. No I/O and no clock of its own: the caller hands in
// the time and decides how and when the queued answers are delivered.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "profiles/profile_record.h"

namespace varkel::sim {

// Protocol constants shared by the keyboard and its tests. They are kept apart
// from the program's own (device/protocol.h) on purpose: the simulated
// keyboard is a second reading of the protocol, so a wrong code on one side
// shows up in the tests instead of being shared by both.
constexpr uint8_t kCommandReportId = 9;
constexpr int kReportLength = 64;  // with the id byte
constexpr int kMaxChunk = 59;

namespace cmd {
constexpr uint8_t kGetState = 0x01;
constexpr uint8_t kBeginWrite = 0x02;
constexpr uint8_t kReadMemory = 0x03;
constexpr uint8_t kWriteSlots = 0x04;
constexpr uint8_t kWriteSettingsColours = 0x05;
constexpr uint8_t kEndWrite = 0x07;
constexpr uint8_t kKeyAction = 0x11;  // input only
constexpr uint8_t kBeginPreview = 0x21;
constexpr uint8_t kEndPreview = 0x22;
constexpr uint8_t kCommitPreview = 0x23;
constexpr uint8_t kFactoryReset = 0x71;
constexpr uint8_t kDataChanged = 0x72;  // input only
}  // namespace cmd

namespace feature {
constexpr uint8_t kDescription = 16;
constexpr uint8_t kKeyToLed = 17;
constexpr uint8_t kKeyMatrix = 18;
constexpr uint8_t kLedColours = 19;
constexpr uint8_t kSettingsArea = 20;
constexpr uint8_t kColourArea = 21;
constexpr uint8_t kUploadState = 22;
constexpr uint8_t kPreviewMap0 = 32;  // 32 to 35: preview colour map 0 to 3
}  // namespace feature

// Data bytes (without the id byte) of a feature report; 0 for an unknown id.
int FeatureDataSize(uint8_t id);

// Byte 1 of an acknowledgement that carries no data.
constexpr uint8_t kAckOk = 0;
constexpr uint8_t kAckRefused = 1;  // unknown command, or an address outside the command's area

// Something the keyboard sends or does, in the order it happens.
struct FirmwareEvent {
    enum class Kind { InputReport, Unplugged, Plugged };
    Kind kind = Kind::InputReport;
    std::vector<uint8_t> report;  // InputReport: 64 bytes, byte 0 = report id 9
    int extraDelayMs = 0;         // held back this long by the acknowledgement-delay fault
};

// Chooses acknowledgements by command: of the commands with code `command`
// (-1: every command), the first `skip` are left alone, then `count` are
// chosen (-1: all that follow).
struct AckSelector {
    int command = -1;
    int skip = 0;
    int count = 0;
    bool active() const { return count != 0; }
};

struct FirmwareFaults {
    AckSelector dropAcks;             // never answered
    AckSelector delayAcks;            // answered `ackDelayMs` late
    AckSelector refuseAcks;           // answered with status kAckRefused, and not carried out
    int ackDelayMs = 0;
    int goAwayAfterReports = -1;      // unplugs after answering this many output reports; -1: never
    int colourUploadMs = 0;           // feature 22 reads 0 for this long after a preview map; -1: forever
};

enum class MemoryArea { Settings, Colours, Slot0, Slot1, Slot2, Slot3 };

// A change made with the keyboard's own lighting keys.
struct LightingChange {
    std::optional<uint8_t> brightness;  // 0 to 4
    std::optional<uint8_t> activeSlot;  // 0 to 3
    std::optional<uint8_t> effect;      // of the active slot, 0 to 10
    std::optional<uint8_t> speed;       // of the active slot's effect, 0 to 3
};

// One report the host sent, as the keyboard received it (for tests that
// assert on the wire). GetFeature holds the id byte and the asked length.
struct HostReport {
    enum class Kind { Output, GetFeature, SetFeature };
    Kind kind = Kind::Output;
    std::vector<uint8_t> bytes;
    int length = 0;
};

class FirmwareModel {
public:
    FirmwareModel();  // starts from the factory image
    explicit FirmwareModel(const DeviceImage& stored);

    // Profile 0's factory areas with valid checksums.
    static DeviceImage FactoryImage();

    // ---- What the host does. `nowMs` is the caller's clock.
    // An output report (byte 0 = report id). False when the keyboard did not
    // take it: unplugged, another report id, or longer than 64 bytes.
    bool handleOutput(std::span<const uint8_t> report, int64_t nowMs = 0);
    // Feature report `id`; `length` counts the id byte and must hold the
    // whole report. The answer starts with the id byte.
    std::optional<std::vector<uint8_t>> getFeature(uint8_t id, int length, int64_t nowMs = 0);
    // Feature report (byte 0 = id); only the preview maps 32 to 35 are
    // writable, each exactly 1 + 324 bytes.
    bool setFeature(std::span<const uint8_t> report, int64_t nowMs = 0);

    // ---- What the keyboard sent since the last call, oldest first.
    std::vector<FirmwareEvent> takeEvents();
    bool hasEvents() const { return !events_.empty(); }

    // ---- The keyboard's own side.
    // Press programmable key P(key+1), key 0 to 3. When the key's function is
    // one the computer performs, queues input report 0x11 with its action
    // code and returns that code; the keyboard's own functions return nullopt.
    std::optional<uint8_t> pressKey(int key);
    // Applies a change of the keyboard's lighting keys to its memory, then
    // queues report 0x01 (the new first 32 settings bytes) and report 0x72.
    // False (and nothing changes) when a value is out of range or unplugged.
    bool changeLighting(const LightingChange& change);
    void unplug();
    void plug();
    bool isPlugged() const { return plugged_; }

    // ---- Faults for tests.
    void setFaults(const FirmwareFaults& faults);
    const FirmwareFaults& faults() const { return faults_; }
    // Breaks the stored checksum of one area of the memory image.
    void damageArea(MemoryArea area);

    // ---- State.
    const DeviceImage& image() const { return stored_; }
    void setImage(const DeviceImage& image);
    // Counts every change of the stored memory, so an owner knows when to save.
    uint64_t imageRevision() const { return revision_; }
    bool previewOpen() const { return previewOpen_; }
    const DeviceImage& previewImage() const { return preview_; }
    bool profileWriteOpen() const { return writeOpen_; }
    int outputReportsAnswered() const { return outputsAnswered_; }

    // The colours the LEDs show at `nowMs`: red, green and blue planes of
    // 6 × 18 bytes (feature report 19 without the id byte).
    std::array<uint8_t, 3 * 6 * 18> liveLedColours(int64_t nowMs) const;

    // Every report the host sent, when recording is on (off by default, so a
    // long run does not grow without bound).
    void setRecording(bool on) { recording_ = on; }
    const std::vector<HostReport>& recorded() const { return recorded_; }
    void clearRecorded() { recorded_.clear(); }
    // Called with each report as it is recorded, at the moment the keyboard
    // takes it: a bench times a report's arrival with it.
    void setRecordObserver(std::function<void(const HostReport&)> observer) { observer_ = std::move(observer); }

private:
    void answer(uint8_t command, std::vector<uint8_t> report);
    std::vector<uint8_t> ackReport(uint8_t command, uint8_t status) const;
    std::vector<uint8_t> stateReport(uint8_t code) const;
    std::vector<uint8_t> readMemoryReport(uint16_t address, int count) const;
    uint8_t writeMemory(uint8_t command, uint16_t address, int count, const uint8_t* data);
    static bool selects(const AckSelector& selector, int& seen, uint8_t command);
    DeviceImage& writeTarget();
    void closePreview();
    void commitPreview();
    void touchStored() { ++revision_; }

    DeviceImage stored_{};
    DeviceImage preview_{};
    bool previewOpen_ = false;     // the LEDs show the preview image
    bool previewWriting_ = false;  // between 0x21 and 0x22: writes go to the preview image
    bool writeOpen_ = false;       // between 0x02 and 0x07
    bool plugged_ = true;
    int64_t uploadDoneAtMs_ = 0;
    bool uploadNeverDone_ = false;
    uint64_t revision_ = 0;

    FirmwareFaults faults_{};
    int dropSeen_ = 0;
    int delaySeen_ = 0;
    int refuseSeen_ = 0;
    int outputsAnswered_ = 0;

    std::deque<FirmwareEvent> events_;
    bool recording_ = false;
    std::vector<HostReport> recorded_;
    std::function<void(const HostReport&)> observer_;
    void record(HostReport report);
};

}  // namespace varkel::sim
