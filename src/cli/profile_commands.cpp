/*
 * Builds the `profile` subcommand group, whose callbacks run while main parses the arguments.
 * `factory` fills a record in memory and writes it to a file, and `show` reads such a file back
 * and prints it as JSON. `select` asks the running program first and drives the keyboard itself
 * only when no program is there. Failures found here leave as CommandError, which main prints and
 * turns into the exit status.
 */
#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/program_client.h"
#include "cli/record_json.h"
#include "profiles/atomic_file.h"
#include "profiles/profile_files.h"

namespace varkel {

namespace {

// Reads a profile file for showing; every way it can be wrong is one line.
ProfileRecord ReadRecordOrThrow(const std::filesystem::path& path) {
    // The error_code overloads return false instead of throwing, so a path that cannot be examined
    // is reported by the first check as missing.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw CommandError(path.string() + ": no such file");
    if (std::filesystem::is_directory(path, error)) throw CommandError(path.string() + ": is a folder");
    if (!std::filesystem::is_regular_file(path, error)) throw CommandError(path.string() + ": not a plain file");
    // Read a little past one record so a longer file is told by its size.
    const auto bytes = ReadWholeFile(path, 1u << 20);
    if (!bytes) throw CommandError(path.string() + ": cannot be read, or is far too long for a profile file");
    // The size is compared before parsing, so that a file of another kind gets a message with both
    // sizes and is not called damaged.
    if (bytes->size() != sizeof(ProfileRecord))
        throw CommandError(path.string() + ": not a profile file: " + std::to_string(bytes->size()) +
                           " bytes, a profile file has " + std::to_string(sizeof(ProfileRecord)));
    const auto record = ParseProfileFile(*bytes);
    if (!record) throw CommandError(path.string() + ": damaged profile file: the record checksum does not match");
    return *record;
}

}  // namespace

void AddProfileCommands(CLI::App& app) {
    CLI::App* profile = app.add_subcommand("profile", "Profile files (.pro)");
    profile->require_subcommand(1);

    // Profiles are numbered 1 to 5, as the window shows them.
    auto factoryNumber = std::make_shared<int>(0);
    // The callbacks run after this function has returned. The options write into these shared
    // objects, and the copies held by the lambda keep them alive until then.
    auto factoryOutput = std::make_shared<std::string>();
    CLI::App* factory = profile->add_subcommand("factory", "Write the factory record of profile N (1 to 5)");
    factory->add_option("N", *factoryNumber, "profile, 1 to 5")->required()->check(CLI::Range(1, kProfileCount));
    factory->add_option("-o,--output", *factoryOutput, "file to write")->required();
    factory->callback([factoryNumber, factoryOutput] {
        ProfileRecord record;
        // The command line counts from 1 and the record from 0: `factory 5` resets to profile 4.
        ResetRecord(record, *factoryNumber - 1);
        std::error_code error;
        if (!WriteFileAtomically(*factoryOutput, std::span<const uint8_t>(record.bytes(), sizeof record), &error))
            throw CommandError(*factoryOutput + ": cannot be written: " + error.message());
    });

    auto selectNumber = std::make_shared<int>(0);
    CLI::App* select = profile->add_subcommand(
        "select", "Make profile N (1 to 5) the keyboard's, as the window's Apply does: written and kept");
    select->add_option("N", *selectNumber, "profile, 1 to 5")->required()->check(CLI::Range(1, kProfileCount));
    select->callback([selectNumber] {
        // False means that nobody was there to take the request. An error from a running program
        // throws instead, so the keyboard is not driven behind that program's back.
        if (SelectProfileThroughProgram(*selectNumber)) return;
        ToolEventLoop loop;
        SelectProfileOnKeyboard(*selectNumber - 1);
    });

    auto showPath = std::make_shared<std::string>();
    CLI::App* show = profile->add_subcommand("show", "Print a profile file as JSON");
    show->add_option("FILE", *showPath, "profile file")->required();
    show->callback([showPath] {
        const ProfileRecord record = ReadRecordOrThrow(*showPath);
        PrintJson(ProfileRecordJson(record, EnglishTexts()));
    });
}

}  // namespace varkel
