// varkelctl: the command-line tool of the keyboard utility. Each subcommand
// group registers itself from its own file; main only parses and reports.
#include <exception>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Varkel keyboard utility: command-line tool", "varkelctl"};
    app.require_subcommand(1);

    varkel::AddProfileCommands(app);
    varkel::AddMacroCommands(app);
    varkel::AddDeviceCommands(app);
    varkel::AddProgramCommands(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; usage errors end with status 1.
        return app.exit(e) == 0 ? 0 : 1;
    } catch (const varkel::CommandError& e) {
        std::cerr << "varkelctl: " << e.what() << '\n';
        return e.status();
    } catch (const std::exception& e) {
        std::cerr << "varkelctl: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
