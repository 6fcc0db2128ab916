// A raw trace of every report between the program and the keyboard, in both
// directions: a time stamp, the direction, the bytes in hex and the decoded
// command or feature report. Owners of keyboards paste these into bug
// reports, so a line carries everything and nothing is left out.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace varkel {
class SettingsDocument;
}

namespace varkel::device {

class ReportTrace {
public:
    // Receives one finished line, without the line end.
    using Sink = std::function<void(const QString& line)>;

    explicit ReportTrace(Sink sink, bool enabled = true);

    // Switchable while the program runs.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    // Live reads (the key colours, ten times a second) come in only when
    // asked for: they would fill a file by megabytes an hour.
    void setLiveReads(bool liveReads) { liveReads_ = liveReads; }

    void outputReport(std::span<const uint8_t> report, bool written);
    // `accepted`: whether the link took the report (false: filtered out).
    void inputReport(const QByteArray& report, bool accepted);
    // A failed live read is traced all the same.
    void featureGet(uint8_t id, int length, const std::optional<QByteArray>& answer, bool liveRead = false);
    void featureSet(std::span<const uint8_t> report, bool ok);
    // How a command ended: "acked", "refused", "timed out", ...
    void commandResult(uint8_t command, const char* result);
    void note(const QString& text);

    // One line per report: "hh:mm:ss.zzz DIR  bytes  name".
    static QString Hex(std::span<const uint8_t> bytes);

private:
    void emitLine(const QString& direction, const QString& hex, const QString& meaning);

    Sink sink_;
    bool enabled_;
    bool liveReads_ = false;
};

// Writes lines to standard error.
std::unique_ptr<ReportTrace> TraceToStderr();
// Appends lines to `file`; nullptr when the file cannot be opened. A file
// that would grow past `limit` bytes becomes `file`.1 (replacing the one
// before) and a new `file` is begun, so a trace left on costs at most twice
// the limit.
constexpr std::int64_t kTraceFileLimit = 10 * 1024 * 1024;
std::unique_ptr<ReportTrace> TraceToFile(const std::filesystem::path& file, std::int64_t limit = kTraceFileLimit);

// The program's trace, from key "Trace" of section "Setting": 1 appends to
// "varkel-trace.log" in the program folder, 2 writes to standard error, 3 is
// 1 with the live key colour reads, and anything else (or no key) means no
// trace.
constexpr char kTraceFileName[] = "varkel-trace.log";
std::unique_ptr<ReportTrace> TraceFromSettings(const SettingsDocument& settings,
                                               const std::filesystem::path& programFolder);

}  // namespace varkel::device
