// The subcommand groups of varkelctl. Each group lives in a file of its own
// and registers its subcommands on the application; main.cpp calls them.
#pragma once

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace varkel {

// A command that cannot be carried out: main prints "varkelctl: <what>" on
// one line and exits with `status` (see ExitStatus in program_client.h).
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& what, int status = 1) : std::runtime_error(what), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// A QCoreApplication for a command's event loop and bus connection, made
// only when the tool has none (main stays free of Qt), and ended with the
// command.
class ToolEventLoop {
public:
    ToolEventLoop() {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

private:
    int argc_ = 1;
    char name_[10] = "varkelctl";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

// varkelctl profile factory N -o FILE | profile show FILE | profile select N
void AddProfileCommands(CLI::App& app);
// varkelctl status | watch | lighting set SLOT ... | keys set MAP KEY=COLOUR...
void AddProgramCommands(CLI::App& app);
// varkelctl macros show FILE
void AddMacroCommands(CLI::App& app);
// varkelctl device list | read | apply FILE | reset
void AddDeviceCommands(CLI::App& app);

// Without the running program: writes profile `index` (0 to 4) from the
// program's files into the keyboard and keeps it as the current one.
void SelectProfileOnKeyboard(int index);
// Without the running program: what status prints of the keyboard alone.
nlohmann::ordered_json KeyboardStatus();

}  // namespace varkel
