/*
 * Adds the macros show command, whose callback checks the path, reads the macro file and prints it
 * as JSON only if the contents are valid; otherwise it throws a CommandError that names the file
 * and the problem.
 */
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/record_json.h"
#include "macros/macro_file.h"

namespace varkel {

void AddMacroCommands(CLI::App& app) {
    CLI::App* macros = app.add_subcommand("macros", "The macro file (macro.qrx)");
    macros->require_subcommand(1);

    // Shared, because the option writes to this string and the callback reads it during parsing,
    // after this function has returned.
    auto showPath = std::make_shared<std::string>();
    CLI::App* show = macros->add_subcommand("show", "Print a macro file as JSON");
    show->add_option("FILE", *showPath, "macro file")->required();
    show->callback([showPath] {
        std::error_code error;
        if (!std::filesystem::exists(*showPath, error)) throw CommandError(*showPath + ": no such file");
        // Only plain files: reading a pipe or a device could block for ever.
        if (!std::filesystem::is_regular_file(*showPath, error)) throw CommandError(*showPath + ": not a plain file");
        const MacroFileContents file = ReadMacroFile(*showPath);
        if (!file.valid())
            throw CommandError(*showPath + ": " + std::string(DescribeMacroFileProblem(file.problem)));
        PrintJson(MacroFileJson(file, EnglishTexts()));
    });
}

}  // namespace varkel
