/*
 * Turns reports, feature transfers and command results into single text lines and hands them to a
 * sink, which writes to standard error or to a size-limited file. The record methods return at
 * once while the trace is off; otherwise they build the hex and the decoded meaning and pass both
 * to emitLine, which adds the time and calls the sink. The factory functions at the end choose the
 * sink, and the settings decide which factory is used. A file-backed trace owns its file through
 * the sink, so the file stays open as long as the sink lives. Nothing here locks, so calls on one
 * trace must not overlap.
 */
#include "profiles/settings_file.h"

#include "device/report_trace.h"

#include <QFile>
#include <QTime>

#include <cstdio>
#include <system_error>
#include <utility>

#include "device/protocol.h"

namespace varkel::device {

namespace {
// The span borrows the array's memory and copies nothing, so it must not outlive `data` or be used
// after the array changes. The callers below use it up within one statement.
std::span<const uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

// Decodes a report by the layout BuildCommandReport writes, and serves for input reports as well.
// For example, 09 03 20 01 10 becomes "0x03 read memory @0x120 n=16".
QString CommandMeaning(std::span<const uint8_t> report) {
    // The size is tested first, so an empty report never has its byte 0 read. From here on bytes 0
    // and 1 exist.
    if (report.size() < 2 || report[0] != kCommandReportId) return QStringLiteral("(not a command report)");
    QString text = QStringLiteral("0x%1 %2").arg(report[1], 2, 16, QLatin1Char('0'))
                       .arg(QString::fromLatin1(CommandName(report[1]).data(),
                                                static_cast<int>(CommandName(report[1]).size())));
    // The memory commands use the parameter as an address, so for them it is worth printing. Bytes
    // 2 to 4 are read below, hence the test for 5 bytes; a shorter report keeps just its code and
    // name.
    if (report.size() >= 5 && (report[1] == kReadMemory || report[1] == kWriteMemory ||
                               report[1] == kWriteSlotMemory)) {
        // The low byte comes first: 0x20 then 0x01 gives 0x120. The address is padded to at least
        // three hex digits, while the length after it is decimal.
        const int address = report[2] | (report[3] << 8);
        text += QStringLiteral(" @0x%1 n=%2").arg(address, 3, 16, QLatin1Char('0')).arg(report[4]);
    }
    return text;
}

// The trace file, begun anew beside one older file once it is full.
class TraceFile {
public:
    // Only stores its arguments. open() has to succeed before append() can write a line.
    TraceFile(std::filesystem::path path, std::int64_t limit) : path_(std::move(path)), limit_(limit) {}

    // Opens for appending, so the lines of earlier runs are kept.
    bool open() {
        out_.setFileName(QString::fromStdString(path_.string()));
        if (!out_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
        // What earlier runs left in the file counts towards the limit too. With 9 MB already there
        // and a limit of 10 MB, about 1 MB fits before the file is changed.
        size_ = out_.size();
        return true;
    }

    // Writes one line and changes files first when the line would not fit. The limit is tested
    // before the write, so a line is never split between two files.
    void append(const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        // With a limit of 100 and 90 bytes written, a line of 20 bytes goes to a new file, whose
        // size is then 20. The test for size_ > 0 lets a line longer than the whole limit go into
        // an empty file instead of changing files for nothing.
        if (size_ > 0 && size_ + bytes.size() > limit_) startNewFile();
        // The file is closed here when startNewFile could not open it again; the line is then
        // dropped and the program goes on.
        if (!out_.isOpen()) return;
        out_.write(bytes);
        out_.flush();  // a trace is read after a crash too
        size_ += bytes.size();
    }

private:
    // Moves the full file to the name with ".1" added and opens an empty one under the old name.
    // There is one older file at a time, since the rename replaces the one before.
    void startNewFile() {
        // The file is closed before its name changes: Windows commonly refuses to rename an open
        // file, and the same QFile is opened again below.
        out_.close();
        std::error_code error;
        // The overload with an error code does not throw, so a failed rename cannot break off the
        // call that was being traced.
        std::filesystem::rename(path_, std::filesystem::path(path_.string() + ".1"), error);
        // When the rename fails the file is begun again in place rather
        // than left to grow.
        if (!out_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
        // Reached only with the new file open. After a failed open the old size stays, so a later
        // line that would pass the limit tries to open the file again.
        size_ = 0;
    }

    // Kept beside the name in out_ because the rename works on filesystem paths.
    std::filesystem::path path_;
    // In bytes, line ends included.
    std::int64_t limit_;
    QFile out_;
    // A running count of the bytes in the current file, so that append() need not ask the file
    // system for each line.
    std::int64_t size_ = 0;
};

// Gives text such as "feature 17 key to LED table". The number is printed as well because unknown
// ids share one name.
QString FeatureMeaning(uint8_t id) {
    const std::string_view name = FeatureName(id);
    return QStringLiteral("feature %1 %2").arg(id).arg(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
}
}  // namespace

// Takes over the sink, which must hold a callable: emitLine calls it without a test, and an empty
// std::function throws. Live reads start switched off.
ReportTrace::ReportTrace(Sink sink, bool enabled) : sink_(std::move(sink)), enabled_(enabled) {}

// Two lower-case digits per byte with single spaces between: 0x09, 0xA0 gives "09 a0". An empty
// span gives an empty string.
QString ReportTrace::Hex(std::span<const uint8_t> bytes) {
    QString text;
    // Three characters per byte cover the two digits and the space, so the text does not have to
    // grow inside the loop.
    text.reserve(static_cast<int>(bytes.size()) * 3);
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += QLatin1Char(' ');
        // The high four bits come first, then the low four: 0xA5 picks digits 10 and 5 and prints
        // "a5".
        text += QLatin1Char(kDigits[bytes[i] >> 4]);
        text += QLatin1Char(kDigits[bytes[i] & 0xF]);
    }
    return text;
}

// The one place where a line is put together and the sink is called. The time is taken here, so it
// is the moment of tracing and not of the transfer itself.
void ReportTrace::emitLine(const QString& direction, const QString& hex, const QString& meaning) {
    sink_(QStringLiteral("%1 %2 %3 | %4")
              .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")), direction.leftJustified(8), hex,
                   meaning));
}

// A report that could not be written is traced with its full bytes and a mark, so the line shows
// what the program tried to send.
void ReportTrace::outputReport(std::span<const uint8_t> report, bool written) {
    if (!enabled_) return;
    emitLine(QStringLiteral("out"), Hex(report),
             CommandMeaning(report) + (written ? QString() : QStringLiteral(" [write failed]")));
}

// Filtered reports are traced as well, marked "[ignored]". A report with another id shows its
// bytes and "(not a command report)" as its meaning.
void ReportTrace::inputReport(const QByteArray& report, bool accepted) {
    if (!enabled_) return;
    emitLine(QStringLiteral("in"), Hex(Bytes(report)),
             CommandMeaning(Bytes(report)) + (accepted ? QString() : QStringLiteral(" [ignored]")));
}

// There are three outcomes, each with its own line: a full answer, an answer shorter than asked
// for, and no answer at all.
void ReportTrace::featureGet(uint8_t id, int length, const std::optional<QByteArray>& answer, bool liveRead) {
    // A live read that failed or came short is traced all the same.
    if (!enabled_ || (liveRead && !liveReads_ && answer && answer->size() >= length)) return;
    if (answer && answer->size() < length)
        emitLine(QStringLiteral("get"), Hex(Bytes(*answer)),
                 FeatureMeaning(id) + QStringLiteral(" [short: %1 of %2 bytes]").arg(answer->size()).arg(length));
    else if (answer)
        emitLine(QStringLiteral("get"), Hex(Bytes(*answer)), FeatureMeaning(id));
    else
        emitLine(QStringLiteral("get"), QStringLiteral("-"),
                 FeatureMeaning(id) + QStringLiteral(" (%1 bytes asked) [failed]").arg(length));
}

// Byte 0 of the report is the feature id, and the hex column shows it together with the data.
void ReportTrace::featureSet(std::span<const uint8_t> report, bool ok) {
    if (!enabled_) return;
    emitLine(QStringLiteral("set"), Hex(report),
             FeatureMeaning(report.empty() ? 0 : report[0]) + (ok ? QString() : QStringLiteral(" [failed]")));
}

// Gives a line such as "0x03 read memory: timed out" with no bytes. `result` must be a terminated
// string, as it is converted up to its end mark.
void ReportTrace::commandResult(uint8_t command, const char* result) {
    if (!enabled_) return;
    const std::string_view name = CommandName(command);
    emitLine(QStringLiteral("result"), QString(),
             QStringLiteral("0x%1 %2: %3")
                 .arg(command, 2, 16, QLatin1Char('0'))
                 .arg(QString::fromLatin1(name.data(), static_cast<int>(name.size())), QString::fromLatin1(result)));
}

// Puts free text among the reports, with "--" as the direction. Percent signs in the text are kept
// as they are.
void ReportTrace::note(const QString& text) {
    if (!enabled_) return;
    emitLine(QStringLiteral("--"), QString(), text);
}

std::unique_ptr<ReportTrace> TraceToStderr() {
    return std::make_unique<ReportTrace>([](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        // The line is passed as an argument and not as the format, so percent signs in it are
        // printed and not interpreted.
        std::fprintf(stderr, "%s\n", bytes.constData());
    });
}

std::unique_ptr<ReportTrace> TraceToFile(const std::filesystem::path& file, std::int64_t limit) {
    // Shared because std::function needs a copyable callable and a QFile cannot be copied. Copies
    // of the sink then write to the same file and share one size count.
    auto out = std::make_shared<TraceFile>(file, limit);
    // The file is opened before a trace exists, so a caller learns of the failure through nullptr
    // instead of getting a trace that drops its lines.
    if (!out->open()) return nullptr;
    // The lambda holds the last reference once this function returns; the file closes when the
    // sink is destroyed.
    return std::make_unique<ReportTrace>([out](const QString& line) { out->append(line); });
}

// The result may be nullptr, either because no trace is wanted or because the file could not be
// opened, so callers must test it.
std::unique_ptr<ReportTrace> TraceFromSettings(const SettingsDocument& settings,
                                               const std::filesystem::path& programFolder) {
    const std::string value = settings.value("Trace");
    // Standard error keeps live reads off; a caller can still switch them on through setLiveReads.
    if (value == "2") return TraceToStderr();
    // The value is compared as text, so "01" starts no trace. After this line it is "1" or "3",
    // and both write to the file.
    if (value != "1" && value != "3") return nullptr;
    auto trace = TraceToFile(programFolder / kTraceFileName);
    // The file may have failed to open, hence the test before the trace is used.
    if (trace) trace->setLiveReads(value == "3");
    return trace;
}

}  // namespace varkel::device
