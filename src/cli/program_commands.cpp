// varkelctl status | watch | lighting set | keys set: the running program's
// state and changes, through its session bus service. status also answers
// without the program, from the keyboard alone.
#include <QDBusMetaType>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/program_client.h"

namespace varkel {

namespace {

// The callbacks create their ToolEventLoop before they call this, because Reach needs it. The
// client is returned by value, which copies only a handle to the shared bus connection.
ProgramClient RequireProgram(const std::string& command) {
    std::optional<ProgramClient> program = ProgramClient::Reach();
    if (!program) throw CommandError("the program does not run: " + command + " changes its profiles; start varkel", kExitNoProgram);
    return *program;
}

// "#RRGGBB", "RRGGBB" or "0xRRGGBB".
uint ParseColour(const std::string& text) {
    // rfind with position 0 tests only the start of the text. At most one prefix is removed, so
    // "#0xFF00" leaves "0xFF00", which is refused below for its "x".
    std::string digits = text;
    if (digits.rfind('#', 0) == 0)
        digits.erase(0, 1);
    else if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0)
        digits.erase(0, 2);
    // stoul alone would accept signs and leading blanks and stop quietly at the first wrong
    // character. Six checked digits also keep the value within 0xFFFFFF.
    if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw CommandError(text + ": a colour is #RRGGBB", kExitRefused);
    // Red ends up in the highest of the three bytes: "#FF8000" gives 0xFF8000.
    return static_cast<uint>(std::stoul(digits, nullptr, 16));
}

// The optional members tell an option that was left out from one given as 0, so `--speed 0` is
// sent while a missing speed is not.
struct LightingOptions {
    int slot = 0;
    std::optional<int> effect;
    std::optional<int> speed;
    std::optional<int> colourIndex;
    std::optional<std::string> colour;
    std::optional<int> brightness;
    bool active = false;
};

}  // namespace

void AddProgramCommands(CLI::App& app) {
    CLI::App* status = app.add_subcommand("status", "The keyboard, the profiles and the lighting, as JSON");
    status->callback([] {
        ToolEventLoop loop;
        // The keyboard is asked only when nobody holds the name. If the program is found but fails
        // to give its properties, the command ends with that error and does not fall back.
        if (std::optional<ProgramClient> program = ProgramClient::Reach())
            PrintJson(StatusJson(program->properties()));
        else
            PrintJson(KeyboardStatus());
    });

    CLI::App* watch = app.add_subcommand("watch", "A JSON line for every change the running program tells");
    watch->callback([] {
        ToolEventLoop loop;
        ProgramClient program = RequireProgram("watch");
        // The return value can be ignored: WatchProgram returns only with kExitDone and throws for
        // the other endings.
        WatchProgram(program);
    });

    // Shared with the callback, which runs only after this function has returned.
    auto lighting = std::make_shared<LightingOptions>();
    CLI::App* lightingGroup = app.add_subcommand("lighting", "The current profile's lighting (needs the running program)");
    lightingGroup->require_subcommand(1);
    CLI::App* set = lightingGroup->add_subcommand("set", "Change lighting slot SLOT of the current profile; written and kept");
    // The ranges in these help texts are not checked on this side. The numbers go to the program
    // as typed, and its invalid-argument error becomes kExitRefused.
    set->add_option("SLOT", lighting->slot, "lighting slot, 1 to 4")->required();
    set->add_option("--effect", lighting->effect, "effect, 0 to 10");
    set->add_option("--speed", lighting->speed, "speed, 0 to 3");
    set->add_option("--colour-index", lighting->colourIndex, "which palette colour is selected, from 0");
    set->add_option("--colour", lighting->colour, "the selected palette colour, #RRGGBB");
    set->add_option("--brightness", lighting->brightness, "brightness of the whole profile, 1 to 4");
    set->add_flag("--active", lighting->active, "make the slot the one the keyboard shows");
    set->callback([lighting] {
        ToolEventLoop loop;
        // Holds only what was given: `lighting set 2 --speed 0 --active` sends slot 2 with speed 0
        // and active true. A malformed colour throws before the program is looked for, so it gives
        // kExitRefused even when no program runs.
        QVariantMap values;
        if (lighting->effect) values.insert(QStringLiteral("effect"), *lighting->effect);
        if (lighting->speed) values.insert(QStringLiteral("speed"), *lighting->speed);
        if (lighting->colourIndex) values.insert(QStringLiteral("colour-index"), *lighting->colourIndex);
        if (lighting->colour) values.insert(QStringLiteral("colour"), ParseColour(*lighting->colour));
        if (lighting->brightness) values.insert(QStringLiteral("brightness"), *lighting->brightness);
        // Sent only when set, so leaving the flag out does not ask the program to make the slot
        // inactive.
        if (lighting->active) values.insert(QStringLiteral("active"), true);
        ProgramClient program = RequireProgram("lighting set");
        program.call("SetLighting", {lighting->slot, values});
    });

    auto map = std::make_shared<int>(0);
    auto keyColours = std::make_shared<std::vector<std::string>>();
    CLI::App* keys = app.add_subcommand("keys", "The current profile's key colours (needs the running program)");
    keys->require_subcommand(1);
    CLI::App* keysSet = keys->add_subcommand("set", "Colour keys in key colour map MAP of the current profile; written and kept");
    keysSet->add_option("MAP", *map, "key colour map, 1 to 4")->required();
    keysSet->add_option("KEY=COLOUR", *keyColours, "a key and its colour, as KEY_ESC=#ff0000")->required();
    keysSet->callback([map, keyColours] {
        ToolEventLoop loop;
        // A key given twice keeps its last colour, since insert replaces the earlier one. All
        // pairs are parsed before the single call, so one bad pair stops the command with nothing
        // sent.
        QMap<QString, uint> colours;
        for (const std::string& pair : *keyColours) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos) throw CommandError(pair + ": give KEY=#RRGGBB", kExitRefused);
            // Splits at the first "=": "KEY_ESC=#ff0000" gives the key KEY_ESC and the colour text
            // "#ff0000". Key names are not checked here.
            colours.insert(QString::fromStdString(pair.substr(0, equals)), ParseColour(pair.substr(equals + 1)));
        }
        ProgramClient program = RequireProgram("keys set");
        // QtDBus can put this map type into a message only once it is registered, so this has to
        // come before the call.
        qDBusRegisterMetaType<QMap<QString, uint>>();
        program.call("SetKeyColours", {*map, QVariant::fromValue(colours)});
    });
}

}  // namespace varkel
