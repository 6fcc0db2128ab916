// varkelctl device: the keyboard through the same link code as the program.
// list | read [-o FILE] | apply FILE.pro | reset, with --vid/--pid to name
// the keyboard (default: the program's settings) and --trace for a raw
// trace of every report on standard error.
//
// The profile write and the reset keep everything in memory: the program's
// own profile files, macro file and settings stay as they are.

#include "device/keyboard_stack.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "device/keyboard_match.h"
#include "device/report_trace.h"
#include "macros/macro_table.h"
#include "platform/folder/program_folder.h"
#include "platform/hid/device_list.h"
#include "platform/hid/open_failure.h"
#include "platform/repeat/key_repeat.h"
#include "cli/program_client.h"
#include "profiles/atomic_file.h"
#include "profiles/profile_files.h"
#include "profiles/profile_store.h"
#include "profiles/settings_file.h"

namespace varkel {

namespace {

// Filled by the command-line parser for the device group; commands outside that group use the
// defaults. An empty id means that the settings decide.
struct DeviceOptions {
    std::string vid;  // hexadecimal, as in the settings file
    std::string pid;
    bool trace = false;
    int timeoutMs = 5000;
};

using EventLoopScope = ToolEventLoop;

// VID and PID from the options, else from the program's config.ini, else
// from its factory copy; the files are only read.
std::pair<int, int> KeyboardIds(const DeviceOptions& options) {
    AppSettings settings;
    const platform::ProgramFolders folders = platform::LocateProgramFolders();
    const std::pair<std::filesystem::path, const char*> files[] = {{folders.settings, kSettingsFileName},
                                                                    {folders.files, kFactorySettingsFileName}};
    // The user's settings come first and the factory copy second. The first file that loads ends
    // the search: ids are not merged from both files. A file that is absent or does not load is
    // passed over, while a malformed number in a loaded one stops the command with the file's
    // name.
    for (const auto& [folder, name] : files) {
        SettingsDocument document;
        if (!std::filesystem::exists(folder / name) || !document.load(folder / name)) continue;
        try {
            ReadStartupSettings(document, settings);
        } catch (const InvalidIntegerError& e) {
            throw CommandError(std::string(name) + ": " + e.what());
        }
        break;
    }
    try {
        // Each option replaces its own id only, after the files were read. With --vid 1A2C alone
        // the vendor becomes 0x1A2C (6700) and the product stays as the settings have it.
        if (!options.vid.empty()) settings.vid = ParseSettingInteger(options.vid, IntegerFormat::Hexadecimal);
        if (!options.pid.empty()) settings.pid = ParseSettingInteger(options.pid, IntegerFormat::Hexadecimal);
    } catch (const InvalidIntegerError& e) {
        throw CommandError(std::string("--vid/--pid: ") + e.what());
    }
    // A negative id stands for one that was never given. The test comes last, so that a file and
    // an option can each supply one of the two.
    if (settings.vid < 0 || settings.pid < 0)
        throw CommandError("no keyboard ids: give --vid and --pid, or put VID and PID into config.ini");
    return {settings.vid, settings.pid};
}

// Four upper-case digits with leading zeros: 300 gives "012C". The mask drops everything above 16
// bits, so the result never grows longer.
std::string Hex4(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// What a missing keyboard means: none there, or one held by another program
// (the program itself, most often), which a virtual keyboard shows by saying
// nothing to a second host.
CommandError NoKeyboard(const hid::DeviceList& devices, int vid, int pid) {
    // A keyboard that is there but could not be opened says why; one that
    // went while it was being opened was removed.
    for (const hid::DeviceInfo& d : devices.devices()) {
        // Other HID devices may fail to open as well; their failures say nothing about the
        // keyboard.
        if (device::MatchKeyboard(d, vid, pid) != device::MatchResult::Keyboard) continue;
        const QString why = devices.openFailure(d.path);
        // No recorded failure means no reason to report, so the search goes on to the next match
        // and finally to the messages below.
        if (why.isEmpty()) continue;
        // The failure is kept as text, so removal is recognised by comparing it with the text for
        // ENODEV. This works only as long as both come from DescribeOpenError.
        if (why == hid::DescribeOpenError(ENODEV))
            return CommandError(d.path.toStdString() + ": the keyboard was removed");
        return CommandError(d.path.toStdString() + ": the keyboard cannot be opened: " + why.toStdString());
    }
    // Asked only after the loop, since a recorded reason for the keyboard itself says more than a
    // list of held devices.
    const QStringList held = devices.heldElsewhere();
    if (!held.isEmpty())
        return CommandError("the keyboard is in use by another program (" + held.join(QStringLiteral(", ")).toStdString() +
                            " answers only that program); close it and try again");
    // The one case with an exit status of its own; the errors above leave with CommandError's
    // default of 1. A script can thus tell a missing keyboard from one that is there but cannot be
    // used.
    return CommandError("no keyboard found (vendor " + Hex4(vid) + ", product " + Hex4(pid) + ")", kExitNoKeyboard);
}

// Joins the ids with commas: 1, 2 and 6 give "1,2,6". An empty list gives "-", so that the printed
// brackets are never blank.
std::string IdList(const std::vector<uint8_t>& ids) {
    std::string text;
    for (uint8_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text.empty() ? "-" : text;
}

// The program's own files, for a command that changes them as the program
// would (profile select); loaded as the program loads them.
std::unique_ptr<ProfileStore> ProgramFiles(ProfileSet& profiles) {
    const platform::ProgramFolders folders = platform::LocateProgramFolders();
    // The folders must exist before the store works in them, so a failure ends the command here,
    // ahead of any contact with the keyboard.
    if (!platform::MakeWritableFolders(folders)) throw CommandError(folders.settings.string() + ": cannot be created");
    auto store = std::make_unique<ProfileStore>(folders.settings, profiles, folders.files);
    try {
        // Settings are loaded before the profiles. A malformed number becomes a CommandError,
        // which main can print as one line.
        store->LoadSettings();
    } catch (const InvalidIntegerError& e) {
        throw CommandError(std::string(kSettingsFileName) + ": " + e.what());
    }
    store->LoadProfiles(-1);
    return store;
}

// The link with the keyboard checked out; factory profiles in memory and no
// files, or with `programFiles` the program's profiles and files.
class KeyboardSession {
public:
    // Once constructed, a session has had a keyboard attached: the constructor throws otherwise,
    // so callers need no check of their own. `store_` is null unless `programFiles` is set, and
    // the null pointer is handed on to the keyboard stack.
    explicit KeyboardSession(const DeviceOptions& options, bool programFiles = false)
        : store_(programFiles ? ProgramFiles(profiles_) : nullptr),
          keyboard_(std::make_unique<hid::DeviceList>(), profiles_, macros_, keyRepeat_, store_.get(),
                    device::LinkOptions{options.timeoutMs}) {
        const auto [vid, pid] = KeyboardIds(options);
        if (options.trace) {
            trace_ = device::TraceToStderr();
            // Set before the keyboard is attached, so that reports exchanged while attaching are
            // traced too. The link gets a plain pointer; `trace_` keeps the object alive.
            keyboard_.link.setTrace(trace_.get());
        }
        if (!keyboard_.attachFirstKeyboard(vid, pid)) throw NoKeyboard(*keyboard_.devices, vid, pid);
    }

    // Turns a failed step into the message the user sees.
    void require(device::CommandResult result, const std::string& what) const {
        if (device::Succeeded(result)) return;
        // Removal is tested ahead of the result, because a command that fails when the cable is
        // pulled would otherwise be reported as a refusal or a timeout. Whatever is neither
        // success, removal nor refusal counts as no answer in time.
        if (!keyboard_.link.isPresent()) throw CommandError(what + ": the keyboard was removed");
        if (result == device::CommandResult::Refused) throw CommandError(what + ": the keyboard refused a command");
        throw CommandError(what + ": the keyboard did not answer in time");
    }
    void require(const device::JobResult& result, const std::string& what) const {
        // Nothing else runs on this link: a job runs at once.
        if (result.outcome == device::JobOutcome::Queued) throw CommandError(what + ": the keyboard is busy");
        // A job that did run is judged by its failure code, through the overload above.
        require(result.failure, what);
    }
    const hid::DeviceInfo& info() const { return keyboard_.attachedKeyboard()->info(); }
    ProfileSet& profiles() { return profiles_; }
    // Null in a session without `programFiles`; only SelectProfileOnKeyboard() asks for it, and it
    // opens its session with them.
    ProfileStore* store() { return store_.get(); }
    device::DeviceLink& link() { return keyboard_.link; }
    device::ProfileCommands& commands() { return keyboard_.commands; }

private:
    // The order of these members matters. The event loop is made first and destroyed last, since
    // the rest may need a QCoreApplication. `profiles_` must exist before `store_` is built from
    // it, and `keyboard_` comes last because it is given references or pointers to the others and
    // has to be gone before they are.
    EventLoopScope loop_;
    ProfileSet profiles_;
    MacroTable macros_;
    platform::StoredOnlyKeyRepeat keyRepeat_;  // a command-line write leaves the desktop's key repeat alone
    std::unique_ptr<ProfileStore> store_;
    std::unique_ptr<device::ReportTrace> trace_;
    device::KeyboardStack keyboard_;
};

void PrintKeyboard(KeyboardSession& session) {
    const hid::DeviceInfo& info = session.info();
    std::cout << "keyboard: " << info.path.toStdString() << " (" << Hex4(info.vendorId) << ":" << Hex4(info.productId)
              << "), firmware " << device::FirmwareVersionText(info.release).toStdString() << ", \""
              << info.productName.toStdString() << "\"\n";
}

// One line per area with its stored and computed checksum; true when all match.
bool PrintImage(const DeviceImage& image) {
    // `summed` counts the bytes under the checksum, without the checksum itself.
    struct Area {
        std::string name;
        int address;
        const uint8_t* bytes;
        std::size_t summed;
        uint16_t stored;
    };
    std::vector<Area> areas = {
        {"settings area", kSettingsAddress, reinterpret_cast<const uint8_t*>(&image.settings.block),
         sizeof(SettingsBlock), image.settings.checksum.get()},
        {"colour area", kColourAddress, reinterpret_cast<const uint8_t*>(&image.colours.maps),
         sizeof(image.colours.maps), image.colours.checksum.get()},
    };
    // Slot blocks lie 256 bytes apart in the keyboard: block 3 starts 768 bytes after
    // kSlotAddress. That spacing is used only for the printed address; the bytes come from the
    // image's own array.
    for (int k = 0; k < kProgrammableKeys; ++k)
        areas.push_back({"slot block " + std::to_string(k), kSlotAddress + 256 * k,
                         reinterpret_cast<const uint8_t*>(&image.slots[k].block), sizeof(FunctionBlock),
                         image.slots[k].checksum.get()});
    bool allValid = true;
    // A mismatch does not end the loop, so a damaged image still shows the state of each area.
    for (const Area& a : areas) {
        const uint16_t computed = Checksum16(a.bytes, a.summed);
        const bool valid = computed == a.stored;
        allValid = allValid && valid;
        // The two bytes added to the size are the stored checksum that follows the summed bytes.
        std::printf("%-14s 0x%03X %5zu bytes  checksum %04X  computed %04X  %s\n", a.name.c_str(), a.address,
                    a.summed + 2, a.stored, computed, valid ? "valid" : "WRONG");
    }
    std::cout << "image: " << (allValid ? "valid" : "damaged") << '\n';
    return allValid;
}

void ListDevices(const DeviceOptions& options, bool keyboardOnly) {
    EventLoopScope loop;
    const auto [vid, pid] = KeyboardIds(options);
    hid::DeviceList devices;
    // Probing has to finish first, or the list below could lack devices that are still being
    // examined.
    devices.waitForProbes();
    for (const QString& problem : devices.problems()) std::cerr << "varkelctl: " << problem.toStdString() << '\n';
    int keyboards = 0;
    for (const hid::DeviceInfo& d : devices.devices()) {
        const device::MatchResult match = device::MatchKeyboard(d, vid, pid);
        // The count decides the exit at the end. Without a keyboard, --keyboard-only always fails,
        // while the plain list fails only if another program holds a device; otherwise a list
        // without a keyboard is a valid answer.
        if (match == device::MatchResult::Keyboard) ++keyboards;
        if (keyboardOnly && match != device::MatchResult::Keyboard) continue;
        const hid::ReportLayout& l = d.layout;
        std::string verdict = "KEYBOARD";
        // The verdict is the reason for not matching, or for a match the word KEYBOARD, extended
        // by the reason why it cannot be opened, if there is one.
        if (match != device::MatchResult::Keyboard)
            verdict = "not the keyboard: " + device::DescribeMatch(match).toStdString();
        else if (const QString why = devices.accessProblem(d.path); !why.isEmpty())
            verdict += ", cannot be opened: " + why.toStdString();
        std::printf("%s  %s:%s  release %s  usage %04X:%04X  input %d [%s]  output %d [%s]  feature %d [%s]  \"%s\"  %s\n",
                    d.path.toStdString().c_str(), Hex4(d.vendorId).c_str(), Hex4(d.productId).c_str(),
                    device::FirmwareVersionText(d.release).toStdString().c_str(), l.usagePage, l.usage,
                    l.inputLength, IdList(l.inputIds).c_str(), l.outputLength, IdList(l.outputIds).c_str(),
                    l.featureLength, IdList(l.featureIds).c_str(), d.productName.toStdString().c_str(),
                    verdict.c_str());
    }
    for (const QString& held : devices.heldElsewhere())
        if (!keyboardOnly) std::printf("%s  in use by another program\n", held.toStdString().c_str());
    // A keyboard that is there but held elsewhere cannot be listed: that is
    // a failure, as it is for the other commands.
    if (keyboards == 0 && (keyboardOnly || !devices.heldElsewhere().isEmpty())) throw NoKeyboard(devices, vid, pid);
}

}  // namespace

void SelectProfileOnKeyboard(int index) {
    // Opened with the program's files, so that the profile written is the user's own and the
    // choice can be kept.
    KeyboardSession session(DeviceOptions{}, true);
    ProfileSet& profiles = session.profiles();
    // As the program's Apply: shown, chosen, written whole (what the
    // keyboard held is not known here) and kept as CurrentProfile.
    if (!profiles.ShowProfile(index)) throw CommandError("a profile is 1 to 5");
    // require() throws on failure, so the explicit flush below is reached only once the keyboard
    // has taken the profile.
    session.require(session.commands().Apply(true), "writing the profile");
    session.store()->flush();
}

// Looks at the device list only and opens no session, so a keyboard that is missing or cannot be
// opened becomes a value in the result and not an error. Malformed or missing ids still throw,
// from KeyboardIds().
nlohmann::ordered_json KeyboardStatus() {
    EventLoopScope loop;
    const auto [vid, pid] = KeyboardIds(DeviceOptions{});
    hid::DeviceList devices;
    devices.waitForProbes();
    // A braced list of pairs that each start with a string becomes a JSON object, and the ordered
    // type keeps the keys in this order.
    nlohmann::ordered_json keyboard = {{"connected", false}, {"firmware", ""}, {"open-problem", ""}};
    for (const hid::DeviceInfo& d : devices.devices()) {
        if (device::MatchKeyboard(d, vid, pid) != device::MatchResult::Keyboard) continue;
        // Connected means plugged in: a keyboard that this user cannot open is still connected,
        // with "cannot-open" beside it.
        keyboard["connected"] = true;
        keyboard["firmware"] = device::FirmwareVersionText(d.release).toStdString();
        if (!devices.accessProblem(d.path).isEmpty()) keyboard["open-problem"] = "cannot-open";
        // The first match is the one reported.
        break;
    }
    // Only without a visible keyboard does a device held by another program matter; "connected"
    // then stays false and "in-use" gives the likely reason.
    if (keyboard["connected"] == false && !devices.heldElsewhere().isEmpty()) keyboard["open-problem"] = "in-use";
    return {{"schema", kStatusSchema}, {"program", false}, {"keyboard", keyboard}};
}

void AddDeviceCommands(CLI::App& app) {
    // The parser writes into this object and the callbacks read it after this function has
    // returned, so it lives on the heap and each callback holds a share. The same goes for the
    // shared values of the subcommands below.
    auto options = std::make_shared<DeviceOptions>();
    CLI::App* device = app.add_subcommand("device", "The keyboard over USB (or the simulated keyboard)");
    // Exactly one of the subcommands has to be given; "device" alone is an error.
    device->require_subcommand(1);
    device->add_option("--vid", options->vid, "vendor id, hexadecimal (default: VID of config.ini)");
    device->add_option("--pid", options->pid, "product id, hexadecimal (default: PID of config.ini)");
    device->add_flag("--trace", options->trace, "write every report to standard error");
    device->add_option("--timeout", options->timeoutMs, "how long a command waits for its answer, in ms")
        ->check(CLI::Range(1, 600000));

    auto keyboardOnly = std::make_shared<bool>(false);
    CLI::App* list = device->add_subcommand("list", "Every HID device, and whether it is the keyboard");
    list->add_flag("--keyboard-only", *keyboardOnly, "only the keyboard; exit status 1 when there is none");
    // Devices are listed directly, without asking the running program; what it holds may then show
    // up as in use.
    list->callback([options, keyboardOnly] { ListDevices(*options, *keyboardOnly); });

    auto readOutput = std::make_shared<std::string>();
    CLI::App* read = device->add_subcommand("read", "Read the keyboard's memory image and check its checksums");
    read->add_option("-o,--output", *readOutput, "write the image (2488 bytes: settings, colour and slot areas)");
    read->callback([options, readOutput] {
        // Made before Reach(), which needs an application object for the bus. A KeyboardSession
        // created later finds this one and makes none of its own.
        ToolEventLoop loop;
        // Declared outside both branches, so that printing and saving are the same whichever way
        // the image was read.
        DeviceImage image{};
        if (std::optional<ProgramClient> program = ProgramClient::Reach()) {
            // The running program holds the keyboard: it reads it in turn
            // with its own work.
            const QByteArray bytes = program->call("ReadMemory").arguments().value(0).toByteArray();
            // The size must match exactly before the bytes are copied over the structure. A reply
            // without arguments gives an empty array and ends here as well.
            if (bytes.size() != static_cast<qsizetype>(sizeof image)) throw CommandError("the program gave no memory image");
            std::memcpy(&image, bytes.constData(), sizeof image);
            std::cout << "keyboard: through the running program\n";
        } else {
            // Ids, --trace and --timeout take effect only on this direct path; through the running
            // program they are not used.
            KeyboardSession session(*options);
            PrintKeyboard(session);
            session.require(device::ReadKeyboardImage(session.link(), session.profiles().imageForReads()),
                            "reading the memory");
            // Copied out, because the session and its profile set end with this block.
            image = session.profiles().image();
        }
        // The checksum result does not decide what follows: with -o the image is saved as it was
        // read, even if an area is marked WRONG.
        PrintImage(image);
        if (!readOutput->empty()) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
            std::error_code error;
            if (!WriteFileAtomically(*readOutput, std::span<const uint8_t>(bytes, sizeof(DeviceImage)), &error))
                throw CommandError(*readOutput + ": cannot be written: " + error.message());
        }
    });

    auto applyPath = std::make_shared<std::string>();
    CLI::App* apply = device->add_subcommand("apply", "Write a profile file into the keyboard (every area)");
    apply->add_option("FILE", *applyPath, "profile file (.pro)")->required();
    apply->callback([options, applyPath] {
        // Read and checked before anything is contacted, so an invalid file leaves both the
        // keyboard and the running program untouched.
        const auto record = ReadProfileFile(*applyPath);
        if (!record) throw CommandError(*applyPath + ": not a valid profile file");
        ToolEventLoop loop;
        if (std::optional<ProgramClient> program = ProgramClient::Reach()) {
            // The running program holds the keyboard: the file becomes its
            // current profile, written and kept.
            const int current = program->properties().value(QStringLiteral("CurrentProfile")).toInt();
            // The program opens the file itself and may run in another working directory, so a
            // relative name such as "my.pro" is made absolute here.
            const std::string path = std::filesystem::absolute(*applyPath).string();
            program->call("ImportProfile", {current, QString::fromStdString(path)});
            std::cout << "profile written into profile " << current << " of the running program\n";
            // Ends the command here: a session of its own would compete with the program for the
            // keyboard.
            return;
        }
        KeyboardSession session(*options);
        PrintKeyboard(session);
        ProfileSet& profiles = session.profiles();
        // Slot 0 is only a place in memory. The session has no store, so loading the record there
        // replaces no profile file.
        profiles.LoadRecord(0, *record);
        if (!profiles.ShowProfile(0)) throw CommandError("no profile to write");
        // Written whole, because nothing is known of what the keyboard held before.
        session.require(session.commands().Apply(true), "writing the profile");
        std::cout << "profile written\n";
    });

    CLI::App* reset = device->add_subcommand("reset", "Factory reset of the keyboard, then read its memory back");
    reset->callback([options] {
        ToolEventLoop loop;
        if (std::optional<ProgramClient> program = ProgramClient::Reach()) {
            program->call("ResetKeyboard");
            // Read after the reset call, so the image shows the memory as the reset left it.
            const QByteArray bytes = program->call("ReadMemory").arguments().value(0).toByteArray();
            DeviceImage image{};
            if (bytes.size() != static_cast<qsizetype>(sizeof image)) throw CommandError("the program gave no memory image");
            std::memcpy(&image, bytes.constData(), sizeof image);
            std::cout << "keyboard: through the running program\n";
            PrintImage(image);
            return;
        }
        KeyboardSession session(*options);
        PrintKeyboard(session);
        session.require(session.commands().FactoryReset(), "factory reset");
        // No separate read is made as in the read command: this prints the image that the profile
        // set holds once FactoryReset() has succeeded. If the reset fails, require() throws and
        // nothing is printed.
        PrintImage(session.profiles().image());
    });
}

}  // namespace varkel
