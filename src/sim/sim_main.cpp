// varkel-sim: the simulated keyboard as a virtual HID device, driven from
// standard input.
#include "sim/sim_keyboard.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "platform/hid/termination_signals.h"
#include "sim/memory_file.h"

namespace {

using varkel::sim::SimKeyboard;
using varkel::sim::SimOptions;

// std::endl flushes after each text, so a program reading the output through a pipe gets it at
// once.
void Say(const QString& text) {
    std::cout << text.toStdString() << std::endl;
}

// "3F1A" gives 16154, and a 0x prefix is accepted by stoul. The count of used characters refuses
// trailing text such as "12zz". Text without any digits makes stoul throw a standard exception,
// which the second handler in main catches, not the one for CLI errors.
uint16_t ParseId(const std::string& text) {
    std::size_t used = 0;
    const unsigned long value = std::stoul(text, &used, 16);
    if (used != text.size() || value > 0xFFFF) throw CLI::ValidationError("not a 16-bit hexadecimal id: " + text);
    return static_cast<uint16_t>(value);
}

// Reads standard input line by line from the event loop.
class ConsoleReader : public QObject {
public:
    // Commands run in the event loop's thread, between the keyboard's own timers and requests. The
    // keyboard is held by reference and must outlive the reader; main declares it first, so it is
    // destroyed last.
    ConsoleReader(SimKeyboard& keyboard, QObject* parent = nullptr)
        : QObject(parent), keyboard_(keyboard), notifier_(STDIN_FILENO, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readSome(); });
    }

private:
    void readSome() {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // End of input: the keyboard keeps running until a signal ends it.
            notifier_.setEnabled(false);
            return;
        }
        pending_.append(buffer, n);
        // Only complete lines are run, and the unfinished rest waits in pending_: "sta" followed
        // by "tus\n" in the next read runs one status command.
        for (qsizetype nl; (nl = pending_.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending_.left(nl));
            pending_.remove(0, nl + 1);
            if (line.trimmed().isEmpty()) continue;
            bool quit = false;
            Say(keyboard_.runCommand(line, &quit));
            // quit() only asks the event loop to end, so the return is needed to keep later lines
            // of the same input from running.
            if (quit) {
                QCoreApplication::quit();
                return;
            }
        }
        if (pending_.size() > 65536) pending_.clear();  // no line is that long
    }

    SimKeyboard& keyboard_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"The simulated Varkel keyboard: a virtual HID device that answers as the keyboard does."};
    cli.footer(varkel::sim::ConsoleHelp());
    // The ids are kept as hexadecimal text, so the defaults pass through ParseId just as the
    // user's values do.
    std::string vid = "3F1A", pid = "0B77", release = "0110", name = "varkel-sim", folder, state;
    bool memoryOnly = false;
    std::vector<std::string> dropAcks, delayAcks, damage;
    int ackDelayMs = 0, goAwayAfter = -1, uploadMs = 0;
    cli.add_option("--vid", vid, "vendor id, hexadecimal")->capture_default_str();
    cli.add_option("--pid", pid, "product id, hexadecimal")->capture_default_str();
    cli.add_option("--release", release, "release number (bcdDevice), hexadecimal")->capture_default_str();
    cli.add_option("--name", name, "device name: the socket is <folder>/<name>.sock")->capture_default_str();
    cli.add_option("--folder", folder, "socket folder (default: the virtual device folder)");
    cli.add_option("--state", state,
                   "memory file kept between runs (default: $XDG_STATE_HOME/varkel-sim/<name>.mem)");
    cli.add_flag("--memory-only", memoryOnly, "keep no memory file; every run starts from the factory memory");
    cli.add_option("--drop-acks", dropAcks,
                   "never answer these commands: COMMAND[,SKIP[,COUNT]], COMMAND a number or \"any\"");
    cli.add_option("--delay-acks", delayAcks, "answer these commands late: COMMAND[,SKIP[,COUNT]]");
    cli.add_option("--ack-delay", ackDelayMs, "how late, in milliseconds")->check(CLI::Range(0, 600000));
    cli.add_option("--damage", damage, "break an area's checksum at start: settings, colours, slot0 to slot3");
    cli.add_option("--go-away-after", goAwayAfter, "unplug after answering this many output reports")
        ->check(CLI::Range(0, 1'000'000'000));
    cli.add_option("--upload-ms", uploadMs, "time a preview colour map takes to upload (-1: never done)")
        ->check(CLI::Range(-1, 600000));

    SimOptions options;
    try {
        cli.parse(argc, argv);
        options.vendorId = ParseId(vid);
        options.productId = ParseId(pid);
        options.release = ParseId(release);
        for (const auto& text : dropAcks) {
            const auto s = varkel::sim::ParseAckSelector(text);
            if (!s) throw CLI::ValidationError("--drop-acks: " + text);
            options.faults.dropAcks = *s;
        }
        for (const auto& text : delayAcks) {
            const auto s = varkel::sim::ParseAckSelector(text);
            if (!s) throw CLI::ValidationError("--delay-acks: " + text);
            options.faults.delayAcks = *s;
        }
        for (const auto& text : damage) {
            const auto area = varkel::sim::ParseMemoryArea(text);
            if (!area) throw CLI::ValidationError("--damage: " + text);
            options.damaged.push_back(*area);
        }
        // The name becomes part of the socket's file name and of the default memory file's name,
        // so a slash in it would lead to another folder.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            throw CLI::ValidationError("--name: a plain file name is needed");
    } catch (const CLI::ParseError& e) {
        // A request for help arrives here too, since CLI11 reports it as a ParseError; exit()
        // prints the fitting text and returns the exit code.
        return cli.exit(e);
    } catch (const std::exception& e) {
        std::cerr << "varkel-sim: " << e.what() << std::endl;
        return 2;
    }
    options.faults.ackDelayMs = ackDelayMs;
    // Late answers need a delay to be visible, so --delay-acks with a delay of 0, given or by
    // default, uses one second.
    if (!delayAcks.empty() && ackDelayMs == 0) options.faults.ackDelayMs = 1000;
    options.faults.goAwayAfterReports = goAwayAfter;
    options.faults.colourUploadMs = uploadMs;
    options.name = QString::fromStdString(name);
    options.folder = QString::fromStdString(folder);
    if (!memoryOnly) {
        // An empty path, whether from --memory-only or because no default folder was found, makes
        // SimKeyboard skip both loading and saving.
        options.memoryFile = state.empty() ? varkel::sim::DefaultMemoryFilePath(name) : std::filesystem::path(state);
        if (options.memoryFile.empty())
            std::cerr << "varkel-sim: neither XDG_STATE_HOME nor HOME is set; the memory is not kept" << std::endl;
    }

    // Created only after the options are parsed, so help and errors end without it, but before the
    // keyboard, whose timers need the application object.
    QCoreApplication app(argc, argv);
    varkel::hid::TerminationSignals termination;
    SimKeyboard keyboard(std::move(options));
    // Connected before start(), which may already emit a notice about the memory file.
    QObject::connect(&keyboard, &SimKeyboard::notice, [](const QString& text) { Say(text); });
    QString error;
    if (!keyboard.start(&error)) {
        std::cerr << "varkel-sim: " << error.toStdString() << std::endl;
        return 1;
    }
    // start() plugs the server in directly, without an event, so no notice announces the first
    // plug.
    Say(QStringLiteral("plugged in at %1").arg(keyboard.socketPath()));
    ConsoleReader console(keyboard);
    const int rc = app.exec();
    // Writes changes still waiting for the save timer. If this fails, the keyboard's destructor
    // tries once more.
    keyboard.saveMemory();
    return rc;
}
