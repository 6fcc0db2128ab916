// varkelctl's side of the running program's session bus service (see
// src/app/keyboard_bus.h): whether the program runs, its calls with their
// errors turned into varkelctl's exit statuses, and its state as the JSON
// that `status` and `watch` print.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include <nlohmann/json.hpp>
#include <optional>

namespace varkel {

// The exit statuses of varkelctl (the README lists them).
enum ExitStatus : int {
    kExitDone = 0,
    kExitFailed = 1,        // a usage error, or the command failed
    kExitNoKeyboard = 2,    // no keyboard is connected
    kExitBusy = 3,          // the program is busy or ending
    kExitRefused = 4,       // an argument or a file was refused; nothing changed
    kExitNoProgram = 5,     // the command needs the running program, and it does not run
};

// The version of the JSON that status and watch print; it changes only
// when a field changes its meaning or goes.
inline constexpr int kStatusSchema = 1;

class ProgramClient {
public:
    // The running program when it holds its name on the session bus;
    // nullopt when there is no bus or no program on it. Needs the
    // command's ToolEventLoop.
    static std::optional<ProgramClient> Reach();
    // Only the bus, without asking whether the program runs (one round trip
    // less): nullopt when there is no session bus. For callIfRunning.
    static std::optional<ProgramClient> Connect();

    QDBusConnection& connection() { return bus_; }
    // Calls `method` and waits for the answer; a failure throws the
    // CommandError of its exit status, with the program's message.
    QDBusMessage call(const char* method, const QVariantList& arguments = {});
    // As call, but nullopt when no program holds the name.
    std::optional<QDBusMessage> callIfRunning(const char* method, const QVariantList& arguments = {});
    // Every property of the service.
    QVariantMap properties();

private:
    explicit ProgramClient(QDBusConnection bus) : bus_(std::move(bus)) {}
    // The reply, or the CommandError of its error.
    static QDBusMessage answer(const QDBusMessage& reply);
    QDBusConnection bus_;
};

// `profile select` through the running program: profile `number` (1 to 5)
// asked for on a bus connection of the command's own, made and used on
// this thread alone (no bus thread to start and hand over to: the call is
// the whole of the command's way to the keyboard). False when there is no
// session bus or no program on it; an error of the program throws the
// CommandError of its exit status.
bool SelectProfileThroughProgram(int number);

// The JSON of `status` from the service's properties.
nlohmann::ordered_json StatusJson(const QVariantMap& properties);
// The parts of the status JSON ("keyboard", "profiles", "lighting",
// "game-switching") that the properties named belong to.
std::vector<std::string> StatusParts(const QStringList& properties);

// Prints a JSON line whenever the program tells a change, until the
// program ends (kExitNoProgram) or varkelctl is interrupted (kExitDone).
int WatchProgram(ProgramClient& client);

}  // namespace varkel
