/*
 * Carries the program's session bus interface: it checks the arguments of a call, runs the work in
 * turn with the keyboard's other commands and answers when the work is done. Calls that need such
 * a turn go through runCall(), which delays the reply and hands a job to the device link;
 * finishCall() sends the outcome. What can be refused at once is refused before that, and state
 * that may change during the wait, such as the connection, is tested again inside the job.
 * Properties are read fresh from the program core, and signals from the core merely start a
 * comparison with the values last told to the bus. publish() must have succeeded before change
 * signals go out.
 */
#include "app/keyboard_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <optional>

#include "app/keyboard_bus.h"
#include "keyboard_service_adaptor.h"
#include "app/program_core.h"
#include "keys/key_table.h"
#include "lighting/effects.h"
#include "profiles/atomic_file.h"
#include "profiles/profile_files.h"

namespace varkel::app {

namespace {

// Profiles, lighting slots and colour maps are counted from 1 outside, as
// the window shows them.
std::optional<int> FromOne(int number, int count) {
    // Both ends are inclusive: with a count of 5, number 1 gives 0 and 5 gives 4, while 0 and 6
    // give nullopt. Callers may therefore use the result as an index without a further test.
    if (number < 1 || number > count) return std::nullopt;
    return number - 1;
}

// 0xRRGGBB outside; 0x00BBGGRR inside.
uint32_t PackedFromRgb(uint rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }
// Swapping the red and blue bytes is its own inverse, so one function serves both ways: 0xFF8000
// becomes 0x0080FF, and the same swap turns that back into 0xFF8000.
uint RgbFromPacked(uint32_t packed) { return PackedFromRgb(packed); }

QString TextOf(const std::u16string& text) { return QString::fromStdU16String(text); }

// An integer argument of a{sv}, whatever integer type the client sent.
std::optional<int> IntegerValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong v = value.toLongLong();
        // Unsigned 64-bit values need their own test before the signed range check.
        // 0xFFFFFFFFFFFFFFFF turns into -1 as a qlonglong and would pass the check below as a
        // small negative number.
        if (value.metaType().id() == QMetaType::ULongLong && value.toULongLong() > 0x7FFFFFFFull) return std::nullopt;
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<int>(v);
    }
    default:
        return std::nullopt;
    }
}


std::filesystem::path PathOf(const QString& path) { return std::filesystem::path(path.toStdString()); }

// Reads a profile file for an import into `record`; the reason it cannot be
// one, with the system's words where the system gave them.
QString ReadProfileForImport(const QString& path, std::optional<ProfileRecord>& record) {
    // An empty string means success, and `record` is then set. The check comes first because it
    // tells the causes apart, which the parser's plain yes or no cannot.
    const ProfileFileCheck check = CheckProfileFile(PathOf(path));
    switch (check.problem) {
    case ProfileFileProblem::None: break;
    case ProfileFileProblem::Unreadable: return path + QStringLiteral(": ") + QString::fromStdString(check.error.message());
    case ProfileFileProblem::NotAPlainFile: return path + QStringLiteral(": not a plain file");
    case ProfileFileProblem::WrongSize:
        return path + QStringLiteral(": not a profile file: %1 bytes, a profile file has %2").arg(check.size).arg(sizeof(ProfileRecord));
    case ProfileFileProblem::Damaged: return path + QStringLiteral(": damaged: its checksum does not match");
    }
    // The file is read anew by its path, so its content may differ from what was checked a moment
    // ago. That is why a failing parse below is still reported, although the check found no
    // problem.
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(PathOf(path), sizeof(ProfileRecord) + 1);
    if (!bytes) return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    record = ParseProfileFile(*bytes);
    if (!record) return path + QStringLiteral(": damaged: its checksum does not match");
    return {};
}

// Writes `record` into a file that does not exist yet; never replaces one,
// and leaves nothing behind when the write fails. The reason, or empty.
QString WriteNewFile(const QString& path, const ProfileRecord& record) {
    const QByteArray name = QFile::encodeName(path);
    // O_CREAT with O_EXCL makes the test for an existing file and its creation one step. A file or
    // symbolic link that appeared after ExportProfile() looked at the path makes open() fail, and
    // its content stays as it was.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    const uint8_t* bytes = record.bytes();
    std::size_t left = sizeof(ProfileRecord);
    int failure = 0;
    // write() may take fewer bytes than offered, so the pointer and the remainder move by what was
    // taken: after 100 bytes the next round starts at byte 100. An interrupted write is tried
    // again with nothing moved.
    while (left > 0 && failure == 0) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so EIO is put in its place. Without it `failure` would stay
        // 0 and the loop would go round again with no progress.
        if (written <= 0) failure = written < 0 ? errno : EIO;
        else {
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    // Some write errors show up only when the data is forced to the disk, so the export counts as
    // done after fsync() and close() have both succeeded.
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    // close() runs after a failure too, so the descriptor is released on each path. Its own error
    // is kept only when there is no earlier one, since the first failure is the cause worth
    // telling.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return {};
    ::unlink(name.constData());
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(failure));
}

// An outcome without an error name counts as success in finishCall(), which is what Acked yields.
// Terminating and Busy share the Busy error because the keyboard was not at fault; the other
// failures are told apart by their message.
CallOutcome FromResult(device::CommandResult result) {
    switch (result) {
    case device::CommandResult::Acked: return {};
    case device::CommandResult::Removed:
        // Gone in the middle: the call did not end well.
        return CallOutcome::Error(bus::kErrorFailed, QStringLiteral("the keyboard was removed"));
    case device::CommandResult::Refused:
        return CallOutcome::Error(bus::kErrorFailed, QStringLiteral("the keyboard refused a command"));
    case device::CommandResult::TimedOut:
        return CallOutcome::Error(bus::kErrorFailed, QStringLiteral("the keyboard did not answer in time"));
    case device::CommandResult::Terminating:
        return CallOutcome::Error(bus::kErrorBusy, QStringLiteral("the program is ending"));
    case device::CommandResult::Busy:
        return CallOutcome::Error(bus::kErrorBusy, QStringLiteral("another command waits for the keyboard"));
    }
    return {};
}

CallOutcome FromJob(const device::JobResult& result) {
    // Inside the call's own job a sequence runs at once: it is never queued.
    return FromResult(result.failure);
}

CallOutcome NoKeyboard() { return CallOutcome::Error(bus::kErrorNoKeyboard, QStringLiteral("no keyboard is connected")); }

// What SetLighting was asked to change.
struct LightingChange {
    // An empty optional means the client did not name the value. Zero cannot serve for that, as
    // effect 0, speed 0 and colour 0x000000 are all valid requests.
    std::optional<int> effect;
    std::optional<int> speed;
    std::optional<int> colourIndex;
    std::optional<uint> colour;
    std::optional<int> brightness;
    // No optional here: false and not given have the same effect, which is that the active slot
    // stays the one it was. A slot is left by making another one active.
    bool active = false;
};

// Reads the values of SetLighting; the reason when one is unknown, of the
// wrong type or out of range.
std::optional<QString> ParseLighting(const QVariantMap& values, LightingChange& change) {
    // The returned text is the reason for a refusal, so nullopt means success. On a refusal
    // `change` may already hold the values read before the bad one, and the caller must drop it.
    if (values.isEmpty()) return QStringLiteral("nothing to change: give effect, speed, colour-index, colour, brightness or active");
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        // Handled before the integer conversion, which has no case for booleans and would refuse
        // this key.
        if (key == QLatin1String("active")) {
            if (value.metaType().id() != QMetaType::Bool) return QStringLiteral("active: a boolean");
            change.active = value.toBool();
            continue;
        }
        const std::optional<int> number = IntegerValue(value);
        if (!number) return key + QStringLiteral(": a number");
        if (key == QLatin1String("effect")) {
            if (*number < 0 || *number >= kEffectCount) return QStringLiteral("effect %1: an effect is 0 to 10").arg(*number);
            change.effect = *number;
        } else if (key == QLatin1String("speed")) {
            if (*number < 0 || *number > kMaxSpeed) return QStringLiteral("speed %1: a speed is 0 to 3").arg(*number);
            change.speed = *number;
        } else if (key == QLatin1String("colour-index")) {
            // The range is left open here because it depends on the palette of the effect, which
            // may be the slot's present one. ApplyLighting() knows the effect and makes the test.
            change.colourIndex = *number;
        } else if (key == QLatin1String("colour")) {
            if (*number < 0 || *number > 0xFFFFFF) return QStringLiteral("colour %1: a colour is 0x000000 to 0xFFFFFF").arg(*number);
            change.colour = static_cast<uint>(*number);
        } else if (key == QLatin1String("brightness")) {
            if (*number < kMinBrightness || *number > kMaxBrightness)
                return QStringLiteral("brightness %1: a brightness is 1 to 4").arg(*number);
            change.brightness = *number;
        } else {
            return key + QStringLiteral(": not a lighting value");
        }
    }
    return std::nullopt;
}

// Makes `change` on lighting slot `slot` of `record`; the reason, with the
// record unchanged, when the slot's effect cannot take it.
std::optional<QString> ApplyLighting(ProfileRecord& record, int slot, const LightingChange& change) {
    // All changes go to a copy that replaces `record` in one assignment at the end. A request with
    // a valid speed and a bad colour index thus leaves no half-made change behind.
    ProfileRecord changed = record;
    SettingsBlock& block = changed.settings.block;
    const uint8_t activeSlot = block.activeLightSlot;
    // The new effect goes in first, so that speed, colour index and colour are judged by the
    // effect the slot is about to run and not by the one it ran before.
    if (change.effect) block.slotEffect[slot] = static_cast<uint8_t>(*change.effect);
    const int effect = block.slotEffect[slot];
    const std::optional<EffectInfo> info = effectInfo(effect);
    if (!info) return QStringLiteral("slot %1 runs no known effect: give one").arg(slot + 1);
    // The Customize effect keeps its parameters per slot: they are set as
    // if the slot were the active one.
    block.activeLightSlot = static_cast<uint8_t>(slot);
    if (change.speed) {
        if (!info->hasSpeed) return QStringLiteral("effect %1 has no speed").arg(effect);
        setSpeed(changed, effect, *change.speed);
    }
    if (change.colourIndex) {
        // The upper bound is exclusive: a palette of 7 takes 0 to 6. With a palette of 0 no index
        // fits, and the message then says so instead of naming a range of 0 to -1.
        if (*change.colourIndex < 0 || *change.colourIndex >= info->paletteSize)
            return info->paletteSize == 0 ? QStringLiteral("effect %1 has no palette").arg(effect)
                                          : QStringLiteral("colour-index %1: effect %2 has colours 0 to %3")
                                                .arg(*change.colourIndex)
                                                .arg(effect)
                                                .arg(info->paletteSize - 1);
        setColourIndex(changed, effect, *change.colourIndex);
    }
    // Must follow the colour index, because the colour is written to the selected entry. A request
    // with colour-index 2 and colour 0xFF0000 selects entry 2 and then stores 0x0000FF there, the
    // packed form of red.
    if (change.colour) {
        // The index read back comes from the record when the request gave none, so it is checked
        // against the palette before it is used for writing.
        const int index = colourIndexOf(changed, effect);
        if (info->paletteSize == 0 || index < 0 || index >= info->paletteSize)
            return QStringLiteral("effect %1 has no selected colour to set").arg(effect);
        setSelectedColour(changed, effect, PackedFromRgb(*change.colour));
    }
    if (change.brightness) setBrightness(changed, *change.brightness);
    // Undoes the temporary switch to `slot` made above. Without this line, setting the speed of an
    // inactive slot would also make that slot the active one.
    block.activeLightSlot = change.active ? static_cast<uint8_t>(slot) : activeSlot;
    record = changed;
    return std::nullopt;
}

// The keys and colours of SetKeyColours as key indexes and packed colours;
// the reason when a key is unknown or a colour out of range.
std::optional<QString> ParseKeyColours(const QMap<QString, uint>& colours, std::vector<std::pair<int, uint32_t>>& keys) {
    // As in ParseLighting(), nullopt means success. The result is appended to `keys`, so the
    // caller passes an empty vector, and after a refusal it may hold the keys that came before the
    // bad one.
    if (colours.isEmpty()) return QStringLiteral("no keys given");
    if (colours.size() > kKeyCount) return QStringLiteral("%1 keys: a map has %2").arg(colours.size()).arg(kKeyCount);
    for (auto it = colours.begin(); it != colours.end(); ++it) {
        const int key = keyIndexOfControl(it.key().toStdString());
        if (key < 0) return it.key() + QStringLiteral(": no such key");
        if (it.value() > 0xFFFFFF)
            return QStringLiteral("%1: colour %2 is above 0xFFFFFF").arg(it.key()).arg(it.value());
        keys.emplace_back(key, PackedFromRgb(it.value()));
    }
    return std::nullopt;
}

}  // namespace

KeyboardService::KeyboardService(ProgramCore& core, QObject* parent)
    : QObject(parent), core_(core), bus_(QString()) {
    // Qt can carry this map type over the bus only after it has been registered, so this comes
    // before the adaptor whose SetKeyColours call takes it.
    qDBusRegisterMetaType<QMap<QString, uint>>();
    // The adaptor is a child of this object. That gives it an owner, and it is also how
    // ExportAdaptors in publish() finds it.
    new KeyboardAdaptor(this);
    comparison_.setSingleShot(true);
    // An interval of 0 fires when control is back in the event loop, so a burst of signals from
    // one command leads to one comparison, made after the command's code has returned.
    comparison_.setInterval(0);
    connect(&comparison_, &QTimer::timeout, this, &KeyboardService::compareProperties);

    connect(&core_.sync, &device::ProfileSync::interfaceEnabledChanged, this, &KeyboardService::noteChange);
    connect(&core_.sync, &device::ProfileSync::pagesRefreshRequested, this, &KeyboardService::noteChange);
    connect(&core_.link, &device::DeviceLink::stateReported, this, &KeyboardService::noteChange);
    connect(&core_.link, &device::DeviceLink::deviceRemoved, this, &KeyboardService::noteChange);
    connect(&core_.commands, &device::ProfileCommands::shownProfileChanged, this, &KeyboardService::noteChange);
    connect(&core_.commands, &device::ProfileCommands::pagesRefreshRequested, this, &KeyboardService::noteChange);
    connect(&core_.games, &GameProfiles::enabledChanged, this, &KeyboardService::noteChange);
    // The core may have no connection object. connected(), firmware() and openProblem() test for
    // that as well and then answer as if no keyboard were there.
    if (core_.connection) {
        device::KeyboardConnection* connection = core_.connection.get();
        connect(connection, &device::KeyboardConnection::connectionChanged, this, &KeyboardService::noteChange);
        connect(connection, &device::KeyboardConnection::cannotOpenChanged, this, &KeyboardService::noteChange);
        connect(connection, &device::KeyboardConnection::keyboardConnected, this, &KeyboardService::noteChange);
    }
}

KeyboardService::~KeyboardService() {
    if (published_) {
        bus_.unregisterObject(QString::fromLatin1(bus::kObjectPath));
        bus_.interface()->asyncCall(QStringLiteral("ReleaseName"), QString::fromLatin1(bus::kServiceName));
    }
}

bool KeyboardService::publish(QDBusConnection bus) {
    if (published_ || !bus.isConnected()) return false;
    // The object is registered before the name is requested, so a client that sees the name appear
    // finds the object already in place.
    if (!bus.registerObject(QString::fromLatin1(bus::kObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    bus_ = bus;
    published_ = true;
    // The starting point for later comparisons. Clients read the first values themselves; signals
    // then carry only what differs from this map.
    told_ = properties();
    // Flags 4: do not queue for the name when another instance holds it.
    bus_.interface()->asyncCall(QStringLiteral("RequestName"), QString::fromLatin1(bus::kServiceName), 4u);
    // The watcher starts with no names. runCall() adds a client when its call is queued, and
    // finishCall() drops it after that client's last call.
    clients_ = std::make_unique<QDBusServiceWatcher>(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration);
    connect(clients_.get(), &QDBusServiceWatcher::serviceUnregistered, this, &KeyboardService::onClientGone);
    return true;
}

// Includes the call whose job is running, since a call stays in the list until finishCall().
// Cancelled ones are left out here, though they still take up a place under kMaxWaitingCalls until
// their turn comes.
int KeyboardService::waitingCalls() const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [](const auto& call) { return !call->cancelled; }));
}

bool KeyboardService::connected() const { return core_.connection && core_.connection->present(); }

QString KeyboardService::firmware() const { return core_.connection ? core_.connection->firmwareVersion() : QString(); }

// Empty both when nothing is wrong and when there is no connection object. Missing permission is
// the special case of a keyboard that cannot be opened, hence the nested order of the tests.
QString KeyboardService::openProblem() const {
    if (!core_.connection || !core_.connection->cannotOpen()) return {};
    return core_.connection->noPermission() ? QStringLiteral("no-permission") : QStringLiteral("cannot-open");
}

int KeyboardService::currentProfile() const { return core_.profiles.currentProfile() + 1; }
int KeyboardService::homeProfile() const { return core_.profiles.homeProfile() + 1; }
int KeyboardService::shownProfile() const { return core_.profiles.editedProfile() + 1; }

QStringList KeyboardService::profileNames() const {
    QStringList names;
    for (int p = 0; p < kProfileCount; ++p) names.push_back(TextOf(core_.profiles.profile(p).name.text()));
    return names;
}

QStringList KeyboardService::gamePrograms() const {
    QStringList programs;
    for (int p = 0; p < kProfileCount; ++p) programs.push_back(TextOf(core_.profiles.profile(p).programPath.text()));
    return programs;
}

QVariantMap KeyboardService::lighting() const {
    ProfileRecord record = core_.profiles.current();
    // Read before the loop, which overwrites the active slot in this local copy of the record.
    // Asked afterwards, it would describe the last slot visited.
    const ActiveEffect active = activeEffect(record);
    QVariantList slots;
    for (int slot = 0; slot < kLightSlots; ++slot) {
        // The Customize effect keeps its palette per slot: read as if the
        // slot were the active one.
        record.settings.block.activeLightSlot = static_cast<uint8_t>(slot);
        const int effect = record.settings.block.slotEffect[slot];
        QList<uint> palette;
        if (const std::optional<EffectInfo> info = effectInfo(effect))
            for (int i = 0; i < info->paletteSize; ++i) palette.push_back(RgbFromPacked(paletteColour(record, effect, i)));
        slots.push_back(QVariantMap{{QStringLiteral("effect"), effect},
                                    {QStringLiteral("speed"), speedOf(record, effect)},
                                    {QStringLiteral("colour-index"), colourIndexOf(record, effect)},
                                    {QStringLiteral("palette"), QVariant::fromValue(palette)}});
    }
    // Slot numbers start at 1 outside, which leaves 0 free to say that no slot is active: index 2
    // inside is reported as 3.
    return {{QStringLiteral("active-slot"), active.valid() ? active.slot + 1 : 0},
            {QStringLiteral("brightness"), brightnessOf(record)},
            {QStringLiteral("slots"), slots}};
}

bool KeyboardService::gameSwitching() const { return core_.games.enabled(); }

// The keys go out unchanged in the PropertiesChanged signal, so they must match the property names
// of the interface. A property left out of this map would change without a signal.
QVariantMap KeyboardService::properties() const {
    return {{QStringLiteral("Connected"), connected()},
            {QStringLiteral("Firmware"), firmware()},
            {QStringLiteral("OpenProblem"), openProblem()},
            {QStringLiteral("CurrentProfile"), currentProfile()},
            {QStringLiteral("HomeProfile"), homeProfile()},
            {QStringLiteral("ShownProfile"), shownProfile()},
            {QStringLiteral("ProfileNames"), profileNames()},
            {QStringLiteral("GamePrograms"), gamePrograms()},
            {QStringLiteral("Lighting"), lighting()},
            {QStringLiteral("GameSwitching"), gameSwitching()}};
}

void KeyboardService::noteChange() {
    // Before publish() there is no value told to compare with. A timer already running is left
    // alone, as its comparison will read the newest values anyway.
    if (published_ && !comparison_.isActive()) comparison_.start();
}

bool KeyboardService::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sees a release before the watched object handles it, so comparing right here
    // would miss the change. The timer puts it off until the event has been dealt with, and the
    // event itself is passed on as usual.
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) noteChange();
    return QObject::eventFilter(watched, event);
}

void KeyboardService::compareProperties() {
    const QVariantMap now = properties();
    QVariantMap changed;
    // A key missing from told_ yields an invalid value, which differs from the current one, so it
    // is sent as well.
    for (auto it = now.begin(); it != now.end(); ++it)
        if (told_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    if (changed.isEmpty()) return;
    told_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(bus::kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument is the list of properties whose new value is withheld. It is empty because
    // each changed value is sent along.
    signal << QString::fromLatin1(bus::kInterface) << changed << QStringList();
    bus_.send(signal);
}

// Works on the bus call being dispatched at this moment, so it belongs in the called methods and
// not in their jobs. A job runs after the dispatch has ended and reports through its CallOutcome.
void KeyboardService::refuse(const char* error, const QString& message) {
    sendErrorReply(QString::fromLatin1(error), message);
}

void KeyboardService::runCall(std::function<CallOutcome()> job) {
    // The rest needs a bus message to answer, so a direct call from within the program does
    // nothing here.
    if (!calledFromDBus()) return;
    if (core_.link.terminating()) return refuse(bus::kErrorBusy, QStringLiteral("the program is ending"));
    if (static_cast<int>(calls_.size()) >= kMaxWaitingCalls)
        return refuse(bus::kErrorBusy, QStringLiteral("too many calls are waiting for the keyboard"));
    // Tells Qt to send no reply when the called method returns. From here on finishCall() owes the
    // client exactly one answer, unless the client has gone.
    setDelayedReply(true);
    // The message is kept with the call because message() is valid only during the dispatch, while
    // the reply is built from it later.
    auto call = std::make_shared<Call>(Call{message()});
    calls_.push_back(call);
    clients_->addWatchedService(call->message.service());
    // Queued even when the link is idle, so that the call's dispatch ends
    // before the job waits for the keyboard.
    QTimer::singleShot(0, this, [this, call, job = std::move(job)] {
        core_.link.runJob([this, call, job] {
            // A client that left while its call waited gets no work done for it. Once the job has
            // started it runs to its end, and finishCall() then merely drops the reply.
            if (call->cancelled) return finishCall(call, {});
            finishCall(call, job());
        });
    });
}

void KeyboardService::finishCall(const std::shared_ptr<Call>& call, const CallOutcome& outcome) {
    // Taken out first, so that the search below sees only the other calls. If the same client has
    // a second call waiting, it stays watched.
    std::erase(calls_, call);
    if (std::none_of(calls_.begin(), calls_.end(),
                     [&](const auto& other) { return other->message.service() == call->message.service(); }))
        clients_->removeWatchedService(call->message.service());
    // Done for failed and cancelled calls too: a sequence that broke off may have changed some
    // state before it did.
    noteChange();
    if (call->cancelled) return;
    if (!outcome.error.isEmpty()) {
        bus_.send(call->message.createErrorReply(outcome.error, outcome.message));
        return;
    }
    bus_.send(call->message.createReply(outcome.values));
}

void KeyboardService::onClientGone(const QString& client) {
    // Calls are marked and not erased, because their jobs are already on the way to the link. Each
    // one reaches finishCall() in its turn and is removed there.
    for (const auto& call : calls_)
        if (call->message.service() == client) call->cancelled = true;
}


void KeyboardService::SelectProfile(int profile) {
    const std::optional<int> index = FromOne(profile, kProfileCount);
    if (!index) return refuse(bus::kErrorInvalidArgument, QStringLiteral("profile %1: a profile is 1 to 5").arg(profile));
    if (!connected()) return refuse(bus::kErrorNoKeyboard, QStringLiteral("no keyboard is connected"));
    runCall([this, index = *index]() -> CallOutcome {
        // Asked again because the keyboard may have been unplugged while the call waited its turn.
        // The other jobs that need a keyboard do the same.
        if (!connected()) return NoKeyboard();
        return FromJob(core_.commands.SelectProfile(index));
    });
}

void KeyboardService::SetLighting(int slot, const QVariantMap& values) {
    const std::optional<int> index = FromOne(slot, kLightSlots);
    if (!index) return refuse(bus::kErrorInvalidArgument, QStringLiteral("slot %1: a lighting slot is 1 to 4").arg(slot));
    LightingChange change;
    if (const std::optional<QString> why = ParseLighting(values, change)) return refuse(bus::kErrorInvalidArgument, *why);
    // Checked on a copy now, so that a refusal comes at once; made in the
    // job on the profile current then.
    ProfileRecord trial = core_.profiles.current();
    if (const std::optional<QString> why = ApplyLighting(trial, *index, change))
        return refuse(bus::kErrorInvalidArgument, *why);
    if (!connected()) return refuse(bus::kErrorNoKeyboard, QStringLiteral("no keyboard is connected"));
    runCall([this, index = *index, change]() -> CallOutcome {
        if (!connected()) return NoKeyboard();
        ProfileRecord changed = core_.profiles.current();
        // Applied to a copy once more because the current profile may have changed since the call
        // came in, for instance to one whose slot runs an effect without a speed. This pass yields
        // the reason, which the callback below cannot pass on.
        if (const std::optional<QString> why = ApplyLighting(changed, index, change))
            return CallOutcome::Error(bus::kErrorInvalidArgument, *why);
        // ApplyLighting() returns a reason on failure and the callback a success flag, hence the
        // negation: no reason means true.
        const CallOutcome outcome = FromJob(core_.commands.ChangeCurrentProfile(
            [&](ProfileRecord& record) { return !ApplyLighting(record, index, change); }));
        return outcome;
    });
}

void KeyboardService::SetKeyColours(int map, const QMap<QString, uint>& colours) {
    const std::optional<int> index = FromOne(map, kColourMapCount);
    if (!index) return refuse(bus::kErrorInvalidArgument, QStringLiteral("map %1: a colour map is 1 to 4").arg(map));
    std::vector<std::pair<int, uint32_t>> keys;
    if (const std::optional<QString> why = ParseKeyColours(colours, keys)) return refuse(bus::kErrorInvalidArgument, *why);
    if (!connected() || !core_.leds.valid())
        return refuse(bus::kErrorNoKeyboard, QStringLiteral("no keyboard is connected"));
    runCall([this, index = *index, keys = std::move(keys)]() -> CallOutcome {
        // Where each key's light sits is the keyboard's own description.
        if (!connected() || !core_.leds.valid()) return NoKeyboard();
        ProfileRecord changed = core_.profiles.current();
        // A trial run on a copy that finds the first key without a light and names it in the
        // error. One such key refuses the whole map before ChangeCurrentProfile() is called.
        for (const auto& [key, packed] : keys)
            if (!setKeyColour(changed, core_.leds.matrix(), index, key, packed))
                return CallOutcome::Error(bus::kErrorInvalidArgument,
                                          QString::fromLatin1(keyName(key).data(), static_cast<int>(keyName(key).size())) +
                                              QStringLiteral(": this keyboard has no light there"));
        const CallOutcome outcome = FromJob(core_.commands.ChangeCurrentProfile([&](ProfileRecord& record) {
            for (const auto& [key, packed] : keys)
                if (!setKeyColour(record, core_.leds.matrix(), index, key, packed)) return false;
            return true;
        }));
        return outcome;
    });
}

void KeyboardService::ImportProfile(int profile, const QString& path) {
    const std::optional<int> index = FromOne(profile, kProfileCount);
    if (!index) return refuse(bus::kErrorInvalidArgument, QStringLiteral("profile %1: a profile is 1 to 5").arg(profile));
    // Read now, as the path names it; a file that is no profile file
    // changes nothing.
    std::optional<ProfileRecord> record;
    // The job carries its own copy of the record, so the file may be changed or deleted once this
    // check has passed. No connected() test is made here or in the job, unlike in SelectProfile().
    if (const QString why = ReadProfileForImport(path, record); !why.isEmpty()) return refuse(bus::kErrorFile, why);
    runCall([this, index = *index, record = *record]() -> CallOutcome {
        const CallOutcome outcome = FromJob(core_.commands.ChangeProfile(index, [&](ProfileRecord& into) {
            into = record;
            return true;
        }));
        return outcome;
    });
}

void KeyboardService::ExportProfile(int profile, const QString& path) {
    const std::optional<int> index = FromOne(profile, kProfileCount);
    if (!index) return refuse(bus::kErrorInvalidArgument, QStringLiteral("profile %1: a profile is 1 to 5").arg(profile));
    if (path.isEmpty()) return refuse(bus::kErrorInvalidArgument, QStringLiteral("no file named"));
    std::error_code error;
    // symlink_status() looks at a link itself, so a link that points nowhere counts as taken too.
    // This test gives an early answer; the exclusive create in WriteNewFile() is what holds when
    // the file appears during the wait.
    if (std::filesystem::symlink_status(PathOf(path), error).type() != std::filesystem::file_type::not_found)
        return refuse(bus::kErrorInvalidArgument, path + QStringLiteral(": exists; an export never replaces a file"));
    // In turn with the other calls: a profile selected or imported just
    // before is exported as it is then.
    runCall([this, index = *index, path]() -> CallOutcome {
        // A local copy, so sealing it leaves the stored profile as it is. The export reads from
        // the program's own profiles and needs no keyboard.
        ProfileRecord record = core_.profiles.stored(index);
        SealRecord(record);
        if (const QString why = WriteNewFile(path, record); !why.isEmpty()) return CallOutcome::Error(bus::kErrorFile, why);
        return {};
    });
}

void KeyboardService::FactoryReset(int profile) {
    const std::optional<int> index = FromOne(profile, kProfileCount);
    if (!index) return refuse(bus::kErrorInvalidArgument, QStringLiteral("profile %1: a profile is 1 to 5").arg(profile));
    if (!connected()) return refuse(bus::kErrorNoKeyboard, QStringLiteral("no keyboard is connected"));
    runCall([this, index = *index]() -> CallOutcome {
        if (!connected()) return NoKeyboard();
        // As "Default Setting" in the window with the profile shown.
        if (!core_.profiles.ShowProfile(index)) return CallOutcome::Error(bus::kErrorInvalidArgument, QString());
        // Takes no index but acts on the shown profile, so ShowProfile() has to come first. The
        // call therefore also changes which profile is shown, and the ShownProfile property with
        // it.
        return FromJob(core_.commands.ResetShownProfile());
    });
}

void KeyboardService::ResetKeyboard() {
    if (!connected()) return refuse(bus::kErrorNoKeyboard, QStringLiteral("no keyboard is connected"));
    runCall([this]() -> CallOutcome {
        if (!connected()) return NoKeyboard();
        // The names cross over here: FactoryReset() of the commands is used for the whole
        // keyboard, while FactoryReset() of this service resets one profile.
        return FromJob(core_.commands.FactoryReset());
    });
}

void KeyboardService::Reload() {
    runCall([this]() -> CallOutcome {
        // Queued without a connected() test, so with no keyboard the outcome is whatever the
        // command itself reports.
        return FromJob(core_.commands.Reload());
    });
}

// Skips the queue, as it needs nothing from the keyboard. It is answered at once, even while other
// calls wait.
void KeyboardService::ShowWindow() { Q_EMIT showWindowRequested(); }

QByteArray KeyboardService::ReadMemory() {
    if (!connected()) {
        refuse(bus::kErrorNoKeyboard, QStringLiteral("no keyboard is connected"));
        return {};
    }
    runCall([this]() -> CallOutcome {
        if (!connected()) return NoKeyboard();
        DeviceImage image{};
        const device::JobResult read = core_.commands.ReadMemoryImage(image);
        // Copies the bytes out of the local image, which is gone when the job returns.
        const QByteArray bytes(reinterpret_cast<const char*>(&image), sizeof(DeviceImage));
        CallOutcome outcome = FromJob(read);
        // The bytes are attached only after a read without error, so a client gets the image or an
        // error, not a partly filled one.
        if (outcome.error.isEmpty()) outcome.values = {bytes};
        return outcome;
    });
    // Not sent to the client: runCall() has either refused the call or delayed the reply, and the
    // real bytes travel in the job's outcome.
    return {};
}

}  // namespace varkel::app
