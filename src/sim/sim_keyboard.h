// varkel-sim's keyboard: the firmware model served as a virtual HID device,
// its memory kept in a file between runs, and the commands it takes on
// standard input.
#pragma once

#include "sim/firmware_model.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/hid/virtual_hid_server.h"
#include "sim/event_scheduler.h"

namespace varkel::sim {

struct SimOptions {
    uint16_t vendorId = 0x3F1A;
    uint16_t productId = 0x0B77;
    uint16_t release = 0x0110;
    QString name = QStringLiteral("varkel-sim");  // the socket is <folder>/<name>.sock
    QString folder;                               // empty: the virtual device folder
    std::filesystem::path memoryFile;             // empty: memory lives only as long as the run
    FirmwareFaults faults;
    std::vector<MemoryArea> damaged;              // broken once at start
};

// Parses "COMMAND[,SKIP[,COUNT]]" (numbers in decimal or 0x hex, COMMAND
// "any" for every command; COUNT defaults to -1, all that follow).
std::optional<AckSelector> ParseAckSelector(const std::string& text);
// "settings", "colours" (or "colors"), "slot0" to "slot3".
std::optional<MemoryArea> ParseMemoryArea(const std::string& text);

// The commands of standard input, one a line, for --help and "help".
const char* ConsoleHelp();

class SimKeyboard : public QObject, private hid::VirtualHidHandler {
    Q_OBJECT
public:
    explicit SimKeyboard(SimOptions options, QObject* parent = nullptr);
    ~SimKeyboard() override;

    // Loads the memory file and plugs the keyboard in. False with a message.
    bool start(QString* error);
    // Runs one console command; the answer for the user (never empty).
    // Sets `quit` when the command asks the program to end.
    QString runCommand(const QString& line, bool* quit);
    QString status() const;
    // Writes the memory file now when it changed; false when that failed.
    bool saveMemory();

    FirmwareModel& model() { return model_; }
    QString socketPath() const { return server_.socketPath(); }

Q_SIGNALS:
    // Something worth telling the user happened (plugged, host connected...).
    void notice(const QString& text);

private:
    void onOutput(std::span<const uint8_t> report) override;
    std::optional<std::vector<uint8_t>> onGetFeature(uint8_t id, int length) override;
    bool onSetFeature(std::span<const uint8_t> report) override;
    void onHostConnected() override;
    void onHostDisconnected() override;

    void dispatchEvents();
    void deliver(FirmwareEvent& event);
    void memoryMayHaveChanged();
    int64_t now() const;

    SimOptions options_;
    FirmwareModel model_;
    hid::VirtualHidServer server_;
    EventScheduler scheduler_;
    QTimer saveTimer_;
    QElapsedTimer clock_;
    uint64_t savedRevision_ = 0;
};

}  // namespace varkel::sim
