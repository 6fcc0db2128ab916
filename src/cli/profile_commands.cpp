/*
 * Registers the profile commands: factory builds a reset record in memory and writes it out
 * atomically, while show reads a file, checks it and prints it as JSON. The callbacks run later,
 * when the application parses its arguments. Failures are thrown as CommandError with the path in
 * front, so a file that does not pass the checks prints no JSON.
 */
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/record_json.h"
#include "profiles/atomic_file.h"
#include "profiles/profile_files.h"

namespace varkel {

namespace {

// Reads a profile file for showing; every way it can be wrong is one line.
ProfileRecord ReadRecordOrThrow(const std::filesystem::path& path) {
    // The overloads that take an error code do not throw. A query that fails answers false, so a
    // path that cannot be looked up is reported as no such file.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw CommandError(path.string() + ": no such file");
    if (std::filesystem::is_directory(path, error)) throw CommandError(path.string() + ": is a folder");
    if (!std::filesystem::is_regular_file(path, error)) throw CommandError(path.string() + ": not a plain file");
    // Read a little past one record so a longer file is told by its size.
    const auto bytes = ReadWholeFile(path, 1u << 20);
    if (!bytes) throw CommandError(path.string() + ": cannot be read, or is far too long for a profile file");
    // Tested before parsing, so that a wrong length gets its own message and a later rejection can
    // be put down to the checksum.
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

    // The options store into these and the callback reads them after this function has returned,
    // so the lambda holds a share of each.
    auto factoryIndex = std::make_shared<int>(0);
    auto factoryOutput = std::make_shared<std::string>();
    CLI::App* factory = profile->add_subcommand("factory", "Write the factory record of profile N (0 to 4)");
    // Both ends of the range are allowed, hence the minus one.
    factory->add_option("N", *factoryIndex, "profile index")->required()->check(CLI::Range(0, kProfileCount - 1));
    factory->add_option("-o,--output", *factoryOutput, "file to write")->required();
    factory->callback([factoryIndex, factoryOutput] {
        ProfileRecord record;
        ResetRecord(record, *factoryIndex);
        std::error_code error;
        if (!WriteFileAtomically(*factoryOutput, std::span<const uint8_t>(record.bytes(), sizeof record), &error))
            throw CommandError(*factoryOutput + ": cannot be written: " + error.message());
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
