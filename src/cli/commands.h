// The subcommand groups of varkelctl. Each group lives in a file of its own
// and registers its subcommands on the application; main.cpp calls them.
#pragma once

#include <CLI/CLI.hpp>
#include <stdexcept>

namespace varkel {

// A command that cannot be carried out: main prints "varkelctl: <what>" on
// one line and exits with status 1.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// varkelctl profile factory N -o FILE | profile show FILE
void AddProfileCommands(CLI::App& app);
// varkelctl macros show FILE
void AddMacroCommands(CLI::App& app);
// varkelctl device list | read | apply FILE | reset
void AddDeviceCommands(CLI::App& app);

}  // namespace varkel
