/*
 * Talks to the running program over the session bus by two routes: plain libdbus on a private
 * connection for selecting a profile, and QtDBus through ProgramClient for the rest. Both routes
 * turn bus error names into exit statuses with StatusOfError. Property values arrive as nested
 * variants, which Plain unpacks before StatusJson shapes them for `status` and for each line of
 * `watch`. WatchProgram subscribes, reads the state once, then runs the event loop, while
 * ChangePrinter merges each signal into the state it holds.
 */
#include "cli/program_client.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <dbus/dbus.h>

#include <iostream>
#include <memory>
#include <set>

#include "app/keyboard_bus.h"
#include "cli/commands.h"
#include "platform/hid/termination_signals.h"

namespace varkel {

namespace {

// The service and object path are fixed; only the interface varies, because properties are read
// through the standard Properties interface and not the program's own.
QDBusMessage Method(const char* interface, const char* name) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(bus::kServiceName), QString::fromLatin1(bus::kObjectPath),
                                          QString::fromLatin1(interface), QString::fromLatin1(name));
}

// How long varkelctl waits for the program's answer: longer than a profile
// write behind another one with the keyboard's 5000 ms time-outs.
constexpr int kCallTimeoutMs = 60000;

// Goes by the error's name, not its text, and a name that matches nothing here becomes
// kExitFailed. NoReply is also what a call gets when its time-out runs out, so a program that
// hangs counts as one that does not run.
int StatusOfError(const QString& name) {
    if (name == QLatin1String(bus::kErrorNoKeyboard)) return kExitNoKeyboard;
    if (name == QLatin1String(bus::kErrorBusy)) return kExitBusy;
    if (name == QLatin1String(bus::kErrorInvalidArgument) || name == QLatin1String(bus::kErrorFile)) return kExitRefused;
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
        return kExitNoProgram;
    return kExitFailed;
}

// A value as it comes off the bus: nested maps and lists arrive as
// QDBusArgument.
QVariant Plain(const QVariant& value) {
    // The value inside the wrapper may itself be a map or a list, so it goes through Plain again.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return Plain(value.value<QDBusVariant>().variant());
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        // The cast unpacks one level only. Values that are containers themselves are still
        // QDBusArgument afterwards, hence the recursion for each item.
        for (auto [key, item] : qdbus_cast<QVariantMap>(argument).asKeyValueRange()) map.insert(key, Plain(item));
        return map;
    }
    case QDBusArgument::ArrayType:
        // "au" is an array of unsigned integers, not of variants. It keeps its element type
        // because StatusJson takes palettes out as QList<uint>.
        if (argument.currentSignature() == QLatin1String("au")) return QVariant::fromValue(qdbus_cast<QList<uint>>(argument));
        {
            QVariantList list;
            for (const QVariant& item : qdbus_cast<QVariantList>(argument)) list.push_back(Plain(item));
            return list;
        }
    // Anything else, such as a structure, stays the QDBusArgument it was.
    default:
        return value;
    }
}

std::string Utf8(const QString& text) { return text.toStdString(); }

// The buffer holds "#", six digits and the closing NUL. The mask keeps a set top byte from making
// the number longer: 0xFF00FF7F gives "#00ff7f".
std::string ColourText(uint rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}

}  // namespace

namespace {

// libdbus wants a private connection closed before its last reference is dropped; a shared
// connection must not be closed this way.
struct ConnectionCloser {
    void operator()(DBusConnection* bus) const {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
};
// Gives back the reference that the caller owns, for the call as well as for its reply.
struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
// Frees what libdbus put into the error whichever way the call ends.
struct ErrorScope {
    // libdbus needs an initialised error before the first call that may fill it. Freeing one that
    // was never set does nothing, so the destructor needs no check.
    ErrorScope() { dbus_error_init(&error); }
    ~ErrorScope() { dbus_error_free(&error); }
    DBusError error;
};

}  // namespace

bool SelectProfileThroughProgram(int number) {
    ErrorScope failure;
    // A private connection: it ends with the command, and the bus is not
    // told to end the process when it goes.
    const std::unique_ptr<DBusConnection, ConnectionCloser> bus(dbus_bus_get_private(DBUS_BUS_SESSION, &failure.error));
    // Having no session bus is an ordinary case, so the reason in `failure` is dropped and the
    // caller takes its other way.
    if (!bus) return false;
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    const std::unique_ptr<DBusMessage, MessageUnref> call(
        dbus_message_new_method_call(bus::kServiceName, bus::kObjectPath, bus::kInterface, "SelectProfile"));
    // libdbus reads the argument through a pointer, so the variable must have exactly the type
    // that DBUS_TYPE_INT32 names.
    const dbus_int32_t profile = number;
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &profile, DBUS_TYPE_INVALID))
        throw CommandError("out of memory");
    // The program is not started by the bus: without it the bus answers at
    // once that nobody holds the name.
    dbus_message_set_auto_start(call.get(), FALSE);
    const std::unique_ptr<DBusMessage, MessageUnref> reply(
        dbus_connection_send_with_reply_and_block(bus.get(), call.get(), kCallTimeoutMs, &failure.error));
    // An error answer also comes back as a null reply, with `failure` filled in. A reply that
    // exists therefore means success, and its contents are not read.
    if (reply) return true;
    const QString name = QString::fromUtf8(failure.error.name ? failure.error.name : "");
    // These two names mean that the call reached nobody, so the caller may act in the program's
    // place. NoReply is left out on purpose: the program may have received the call and still
    // carry it out, so that case throws below with kExitNoProgram.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return false;
    const int status = StatusOfError(name);
    // The message belongs to `failure` and is freed when the function unwinds, so it is copied
    // into a std::string for the exception.
    throw CommandError(status == kExitNoProgram ? "the program does not answer"
                                                : std::string(failure.error.message ? failure.error.message : ""),
                       status);
}

// Asks the bus who holds the name without calling the program. The answer holds only for that
// moment: a program that ends right afterwards shows up as an error of the next call.
std::optional<ProgramClient> ProgramClient::Reach() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName));
    if (!owned.isValid() || !owned.value()) return std::nullopt;
    return ProgramClient(bus);
}

// A client made here proves only that the bus is connected; the first callIfRunning finds out
// whether the program is there.
std::optional<ProgramClient> ProgramClient::Connect() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    return ProgramClient(bus);
}

std::optional<QDBusMessage> ProgramClient::callIfRunning(const char* method, const QVariantList& arguments) {
    QDBusMessage message = Method(bus::kInterface, method);
    message.setArguments(arguments);
    // The program is not started by the bus: without it the bus answers at
    // once that nobody holds the name.
    message.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    // Only the answer that nobody holds the name becomes nullopt. A time-out or an error of the
    // program still throws in answer(), so a slow program is not mistaken for an absent one.
    if (reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")))
        return std::nullopt;
    return answer(reply);
}

// Here an absent program is a failure: ServiceUnknown ends in answer() as a CommandError with
// kExitNoProgram.
QDBusMessage ProgramClient::call(const char* method, const QVariantList& arguments) {
    QDBusMessage message = Method(bus::kInterface, method);
    message.setArguments(arguments);
    return answer(bus_.call(message, QDBus::Block, kCallTimeoutMs));
}

// For kExitNoProgram the bus's technical wording is replaced by a fixed sentence; for other
// statuses the message of the error reaches the user unchanged.
QDBusMessage ProgramClient::answer(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const int status = StatusOfError(reply.errorName());
        const std::string text = status == kExitNoProgram ? "the program does not answer" : Utf8(reply.errorMessage());
        throw CommandError(text, status);
    }
    return reply;
}

// GetAll takes the interface name and answers with one map. Any error here counts as
// kExitNoProgram without a look at its name, and an empty answer is caught before front(), which
// needs at least one argument.
QVariantMap ProgramClient::properties() {
    QDBusMessage message = Method("org.freedesktop.DBus.Properties", "GetAll");
    message << QString::fromLatin1(bus::kInterface);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
        throw CommandError("the program does not answer: " + Utf8(reply.errorMessage()), kExitNoProgram);
    return Plain(reply.arguments().front()).toMap();
}

// A property missing from the map reads as false, 0 or an empty text, so the fixed fields are
// present in every status. The values must have passed through Plain, or the nested lighting map
// would not convert.
nlohmann::ordered_json StatusJson(const QVariantMap& p) {
    using nlohmann::ordered_json;
    ordered_json status;
    status["schema"] = kStatusSchema;
    status["program"] = true;
    status["keyboard"] = {{"connected", p.value(QStringLiteral("Connected")).toBool()},
                          {"firmware", Utf8(p.value(QStringLiteral("Firmware")).toString())},
                          {"open-problem", Utf8(p.value(QStringLiteral("OpenProblem")).toString())}};
    ordered_json list = ordered_json::array();
    const QStringList names = p.value(QStringLiteral("ProfileNames")).toStringList();
    const QStringList games = p.value(QStringLiteral("GamePrograms")).toStringList();
    // The names decide how many profiles are listed. value(i) gives an empty text past the end of
    // the games list: with five names and three games, profiles 4 and 5 get an empty
    // "game-program".
    for (int i = 0; i < names.size(); ++i)
        list.push_back({{"number", i + 1}, {"name", Utf8(names[i])}, {"game-program", Utf8(games.value(i))}});
    status["profiles"] = {{"current", p.value(QStringLiteral("CurrentProfile")).toInt()},
                          {"home", p.value(QStringLiteral("HomeProfile")).toInt()},
                          {"shown", p.value(QStringLiteral("ShownProfile")).toInt()},
                          {"list", list}};
    const QVariantMap lighting = p.value(QStringLiteral("Lighting")).toMap();
    ordered_json slots = ordered_json::array();
    int number = 1;
    // Slots are numbered by their place in the list, starting at 1.
    for (const QVariant& item : lighting.value(QStringLiteral("slots")).toList()) {
        const QVariantMap slot = item.toMap();
        ordered_json palette = ordered_json::array();
        for (uint rgb : slot.value(QStringLiteral("palette")).value<QList<uint>>()) palette.push_back(ColourText(rgb));
        slots.push_back({{"slot", number++},
                         {"effect", slot.value(QStringLiteral("effect")).toInt()},
                         {"speed", slot.value(QStringLiteral("speed")).toInt()},
                         {"colour-index", slot.value(QStringLiteral("colour-index")).toInt()},
                         {"palette", palette}});
    }
    status["lighting"] = {{"active-slot", lighting.value(QStringLiteral("active-slot")).toInt()},
                          {"brightness", lighting.value(QStringLiteral("brightness")).toInt()},
                          {"slots", slots}};
    status["game-switching"] = p.value(QStringLiteral("GameSwitching")).toBool();
    return status;
}

// The order of the result follows this table and not the argument, and a part is named once
// however many of its properties changed. Lighting, Firmware and Connected give {"keyboard",
// "lighting"}. A property that is not in the table adds nothing, so a new one needs a row here to
// show up in "changed".
std::vector<std::string> StatusParts(const QStringList& properties) {
    const std::vector<std::pair<const char*, const char*>> parts = {
        {"Connected", "keyboard"},       {"Firmware", "keyboard"},       {"OpenProblem", "keyboard"},
        {"CurrentProfile", "profiles"},  {"HomeProfile", "profiles"},    {"ShownProfile", "profiles"},
        {"ProfileNames", "profiles"},    {"GamePrograms", "profiles"},   {"Lighting", "lighting"},
        {"GameSwitching", "game-switching"}};
    std::vector<std::string> named;
    for (const auto& [property, part] : parts)
        if (properties.contains(QLatin1String(property)) && std::find(named.begin(), named.end(), part) == named.end())
            named.emplace_back(part);
    return named;
}

namespace {

// Receives the program's PropertiesChanged and its going away.
class ChangePrinter : public QObject {
    Q_OBJECT
public:
    explicit ChangePrinter(QVariantMap state) : state_(std::move(state)) {}
    void reset(QVariantMap state) { state_ = std::move(state); }
    // Stays kExitDone unless the watcher in WatchProgram sees the program leave.
    int status = kExitDone;

    // One line: the whole state, and which parts of it changed.
    void print(const QStringList& changed) const {
        nlohmann::ordered_json line = StatusJson(state_);
        line["changed"] = StatusParts(changed);
        // The indent of -1 keeps the object on one line, and std::endl flushes it, so that a
        // script reading through a pipe gets each change at once.
        std::cout << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
    }

public Q_SLOTS:
    // WatchProgram connects this slot by its text signature, so a change to the parameter types
    // has to be made there too. The signal is shared by all interfaces of the object, hence the
    // check of the name.
    void changed(const QString& interface, const QVariantMap& values, const QStringList&) {
        if (interface != QLatin1String(bus::kInterface)) return;
        // The signal carries only what changed. Merging it into the kept state lets every printed
        // line hold the full status.
        for (auto [name, value] : values.asKeyValueRange()) state_.insert(name, Plain(value));
        print(values.keys());
    }

private:
    // The last known properties with their nesting already unpacked; empty until reset() is
    // called.
    QVariantMap state_;
};

}  // namespace

int WatchProgram(ProgramClient& client) {
    // Subscribed before the state is read, so that no change falls between.
    ChangePrinter printer({});
    QDBusConnection& bus = client.connection();
    // Changes are told to the name's owner: the program that holds it now.
    if (!bus.connect(QString::fromLatin1(bus::kServiceName), QString::fromLatin1(bus::kObjectPath),
                     QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), &printer,
                     SLOT(changed(QString, QVariantMap, QStringList))))
        throw CommandError("cannot follow the program's changes: " + Utf8(bus.lastError().message()));
    QDBusServiceWatcher gone(QString::fromLatin1(bus::kServiceName), bus, QDBusServiceWatcher::WatchForUnregistration);
    // The status is set before the loop is told to quit, because it is how the code after exec()
    // tells this ending from an interruption.
    QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &printer, [&printer] {
        printer.status = kExitNoProgram;
        QCoreApplication::quit();
    });
    hid::TerminationSignals interrupted;
    // The blocking read does not run this thread's event loop. Signals that arrive meanwhile wait
    // for exec() and are then applied on top of this state, so the reset does not wipe them out.
    printer.reset(client.properties());
    // The program may have gone between the first look and the watch.
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName));
    // Without this check, a program that left before the watcher was in place would send no
    // further sign, and the loop would wait for it in vain.
    if (!owned.isValid() || !owned.value()) throw CommandError("the program does not run", kExitNoProgram);
    // The state as the watch begins, then each change: a script needs no
    // status of its own first, and misses nothing in between.
    printer.print({});
    QCoreApplication::exec();
    // The end of the program becomes an exception so that main prints a message and returns its
    // status; any other end of the loop returns kExitDone.
    if (printer.status == kExitNoProgram) throw CommandError("the program ended", kExitNoProgram);
    return printer.status;
}

}  // namespace varkel

#include "program_client.moc"
