#include "sim/sim_keyboard.h"

#include <QStringList>

#include <charconv>

#include "sim/firmware_hid_device.h"
#include "sim/memory_file.h"

namespace varkel::sim {

namespace {

constexpr int kSaveDelayMs = 200;

// The whole text must be one number: "0x1F" gives 31, while "12a", an empty text and a value too
// large for long give nullopt. A bare "0x" is too short for the prefix test and fails as decimal
// at the x. from_chars accepts a minus sign, so callers check the lower bound themselves.
std::optional<long> ParseNumber(const std::string& text) {
    int base = 10;
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

hid::VirtualDeviceIdentity IdentityOf(const SimOptions& o) {
    return {o.vendorId, o.productId, o.release, KeyboardReportDescriptor(),
            "Varkel Gaming Keyboard (simulated)"};
}

// Pads with zeros to the width after the prefix: Hex(0x1F, 4) gives 0x001f.
QString Hex(unsigned value, int width = 2) { return QStringLiteral("0x%1").arg(value, width, 16, QLatin1Char('0')); }

}  // namespace

// "0x72,2,1" gives command 114, skip 2 and count 1. "any" leaves command at the default of
// AckSelector. An empty part, as in "5,", is refused because ParseNumber finds no digits in it.
std::optional<AckSelector> ParseAckSelector(const std::string& text) {
    AckSelector s;
    s.count = -1;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    // The rest after the last comma is added even when empty, so parts[0] exists for an empty text
    // too.
    parts.push_back(text.substr(start));
    if (parts.size() > 3) return std::nullopt;
    if (parts[0] != "any") {
        const auto command = ParseNumber(parts[0]);
        if (!command || *command < 0 || *command > 255) return std::nullopt;
        s.command = static_cast<int>(*command);
    }
    if (parts.size() > 1) {
        const auto skip = ParseNumber(parts[1]);
        if (!skip || *skip < 0 || *skip > 1'000'000'000) return std::nullopt;
        s.skip = static_cast<int>(*skip);
    }
    if (parts.size() > 2) {
        const auto count = ParseNumber(parts[2]);
        if (!count || *count < 1 || *count > 1'000'000'000) return std::nullopt;
        s.count = static_cast<int>(*count);
    }
    return s;
}

std::optional<MemoryArea> ParseMemoryArea(const std::string& text) {
    if (text == "settings") return MemoryArea::Settings;
    if (text == "colours" || text == "colors") return MemoryArea::Colours;
    // Relies on the four slot areas having consecutive values from Slot0 on: "slot2" becomes Slot0
    // + 2. The match is case-sensitive, and runCommand lowers the word before it calls this.
    if (text.size() == 5 && text.rfind("slot", 0) == 0 && text[4] >= '0' && text[4] <= '3')
        return static_cast<MemoryArea>(static_cast<int>(MemoryArea::Slot0) + (text[4] - '0'));
    return std::nullopt;
}

const char* ConsoleHelp() {
    return "Commands on standard input, one a line:\n"
           "  press P1|P2|P3|P4        press a programmable key\n"
           "  light [brightness 0-4] [effect 0-10] [slot 0-3] [speed 0-3]\n"
           "                           change the lighting with the keyboard's own keys\n"
           "  damage settings|colours|slot0..slot3\n"
           "                           break the checksum of a memory area\n"
           "  unplug                   pull the keyboard out (its socket goes away)\n"
           "  plug                     plug it in again\n"
           "  status                   show the keyboard's state\n"
           "  help                     show this list\n"
           "  quit                     end the program\n";
}

// The parameter is moved into options_, so the identity is read from the member. This needs
// options_ to stay declared before server_, because members are initialised in the order of their
// declaration.
SimKeyboard::SimKeyboard(SimOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      server_(IdentityOf(options_), this),
      scheduler_([this](FirmwareEvent& e) { deliver(e); }) {
    clock_.start();
    saveTimer_.setSingleShot(true);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { saveMemory(); });
}

// Writes a change that is still waiting for the save timer.
SimKeyboard::~SimKeyboard() { saveMemory(); }

int64_t SimKeyboard::now() const { return clock_.elapsed(); }

bool SimKeyboard::start(QString* error) {
    if (!options_.memoryFile.empty()) {
        if (const auto image = LoadMemoryFile(options_.memoryFile)) {
            // A file that does not exist stays silent, as on a first run. One that exists but was
            // not accepted brings the notice, and the next save replaces it.
            model_.setImage(*image);
        } else if (std::filesystem::exists(options_.memoryFile)) {
            Q_EMIT notice(QStringLiteral("memory file %1 is damaged; starting from the factory memory")
                            .arg(QString::fromStdString(options_.memoryFile.string())));
        }
    }
    // Taken after loading, so that the loaded image does not count as unsaved, and before the
    // damage below, so that a revision raised by it does.
    savedRevision_ = model_.imageRevision();
    for (MemoryArea area : options_.damaged) model_.damageArea(area);
    // The faults are in place before the server is plugged in, so they apply from the host's first
    // request.
    model_.setFaults(options_.faults);
    memoryMayHaveChanged();
    if (!server_.plug(options_.name, options_.folder)) {
        if (error) *error = server_.errorString();
        return false;
    }
    return true;
}

// True also means there was nothing to do: no memory file, or no change since the last save. The
// timer is stopped first because this call covers the write it was waiting for. After a failed
// write savedRevision_ keeps its old value, so the next call or the next change tries again.
bool SimKeyboard::saveMemory() {
    saveTimer_.stop();
    if (options_.memoryFile.empty() || model_.imageRevision() == savedRevision_) return true;
    if (!SaveMemoryFile(options_.memoryFile, model_.image())) {
        Q_EMIT notice(QStringLiteral("cannot write the memory file %1")
                        .arg(QString::fromStdString(options_.memoryFile.string())));
        return false;
    }
    savedRevision_ = model_.imageRevision();
    return true;
}

void SimKeyboard::memoryMayHaveChanged() {
    // A running timer is left alone rather than restarted. Steady changes are then written about
    // 200 ms after the first unsaved one instead of being put off for as long as they go on.
    if (model_.imageRevision() != savedRevision_ && !saveTimer_.isActive()) saveTimer_.start(kSaveDelayMs);
}

// ---- The host's requests

void SimKeyboard::onOutput(std::span<const uint8_t> report) {
    model_.handleOutput(report, now());
    dispatchEvents();
}

std::optional<std::vector<uint8_t>> SimKeyboard::onGetFeature(uint8_t id, int length) {
    // The answer goes straight back to the caller, while events raised by the same request travel
    // through the scheduler.
    auto answer = model_.getFeature(id, length, now());
    dispatchEvents();
    return answer;
}

bool SimKeyboard::onSetFeature(std::span<const uint8_t> report) {
    const bool ok = model_.setFeature(report, now());
    dispatchEvents();
    return ok;
}

void SimKeyboard::onHostConnected() { Q_EMIT notice(QStringLiteral("host connected")); }
void SimKeyboard::onHostDisconnected() { Q_EMIT notice(QStringLiteral("host disconnected")); }

void SimKeyboard::dispatchEvents() {
    for (FirmwareEvent& e : model_.takeEvents()) {
        // The delay is copied out first because the event itself is moved away in the call that
        // needs it.
        const int delay = e.extraDelayMs;
        scheduler_.add(std::move(e), delay);
    }
    // Runs even when no event was queued, since a request may change the memory without raising
    // one.
    memoryMayHaveChanged();
}

void SimKeyboard::deliver(FirmwareEvent& e) {
    switch (e.kind) {
        case FirmwareEvent::Kind::InputReport:
            server_.sendInput(e.report);  // without a host the report is lost, as on a bus
            break;
        case FirmwareEvent::Kind::Unplugged:
            // Events still waiting are dropped before the socket goes, so a report from before the
            // unplugging cannot turn up after a later plug. The memory is then written at once,
            // without waiting for the timer.
            scheduler_.clear();
            server_.unplug();
            saveMemory();
            Q_EMIT notice(QStringLiteral("unplugged"));
            break;
        case FirmwareEvent::Kind::Plugged:
            if (server_.plug(options_.name, options_.folder))
                Q_EMIT notice(QStringLiteral("plugged in at %1").arg(server_.socketPath()));
            else
                Q_EMIT notice(QStringLiteral("cannot plug in: %1").arg(server_.errorString()));
            break;
    }
}

// ---- Console

QString SimKeyboard::status() const {
    const SettingsBlock& s = model_.image().settings.block;
    const int slot = s.activeLightSlot & 3;
    QStringList lines;
    lines << (model_.isPlugged() ? QStringLiteral("plugged in at %1").arg(server_.socketPath())
                                 : QStringLiteral("unplugged"));
    lines << QStringLiteral("host: %1").arg(server_.hasHost() ? "connected" : "none");
    lines << QStringLiteral("lighting: slot %1, effect %2, brightness %3, speed %4")
                 .arg(slot)
                 .arg(s.slotEffect[slot])
                 .arg(s.brightness)
                 .arg(s.slotEffect[slot] < kEffectCount ? s.effectParams[s.slotEffect[slot]].speed : 0);
    lines << QStringLiteral("preview: %1, profile write: %2")
                 .arg(model_.previewOpen() ? "open" : "none", model_.profileWriteOpen() ? "open" : "none");
    lines << QStringLiteral("memory checksums: %1").arg(ImageChecksumsValid(model_.image()) ? "valid" : "damaged");
    for (int k = 0; k < kProgrammableKeys; ++k) {
        const FunctionBlock& b = model_.image().slots[k].block;
        lines << QStringLiteral("P%1: type %2, code %3, first event %4")
                     .arg(k + 1)
                     .arg(static_cast<int>(b.type()))
                     .arg(b.functionCode)
                     .arg(Hex(b.events[0].get(), 4));
    }
    lines << QStringLiteral("memory file: %1")
                 .arg(options_.memoryFile.empty() ? QStringLiteral("none")
                                                  : QString::fromStdString(options_.memoryFile.string()));
    return lines.join(QLatin1Char('\n'));
}

QString SimKeyboard::runCommand(const QString& line, bool* quit) {
    if (quit) *quit = false;
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("(empty line; try help)");
    const QString verb = words[0].toLower();

    if (verb == "quit" || verb == "exit") {
        if (quit) *quit = true;
        return QStringLiteral("bye");
    }
    if (verb == "help") return QString::fromLatin1(ConsoleHelp()).trimmed();
    if (verb == "status") return status();
    if (verb == "unplug") {
        if (!model_.isPlugged()) return QStringLiteral("already unplugged");
        model_.unplug();
        dispatchEvents();
        return QStringLiteral("unplugging");
    }
    if (verb == "plug") {
        if (model_.isPlugged()) return QStringLiteral("already plugged in");
        model_.plug();
        dispatchEvents();
        return QStringLiteral("plugging in");
    }
    if (verb == "press" && words.size() == 2) {
        QString key = words[1].toUpper();
        if (key.startsWith(QLatin1Char('P'))) key.remove(0, 1);
        bool ok = false;
        const int k = key.toInt(&ok);
        if (!ok || k < 1 || k > kProgrammableKeys) return QStringLiteral("press needs P1 to P4");
        if (!model_.isPlugged()) return QStringLiteral("the keyboard is unplugged");
        const auto action = model_.pressKey(k - 1);
        dispatchEvents();
        if (action) return QStringLiteral("P%1: reported action %2").arg(k).arg(Hex(*action));
        const FunctionBlock& b = model_.image().slots[k - 1].block;
        return QStringLiteral("P%1: performed by the keyboard (type %2, code %3)")
            .arg(k)
            .arg(static_cast<int>(b.type()))
            .arg(b.functionCode);
    }
    if (verb == "light" && words.size() >= 3 && words.size() % 2 == 1) {
        LightingChange change;
        for (int i = 1; i + 1 < words.size(); i += 2) {
            bool ok = false;
            const int value = words[i + 1].toInt(&ok);
            if (!ok || value < 0 || value > 255) return QStringLiteral("not a number: %1").arg(words[i + 1]);
            const auto v = static_cast<uint8_t>(value);
            const QString what = words[i].toLower();
            if (what == "brightness") change.brightness = v;
            else if (what == "effect") change.effect = v;
            else if (what == "slot") change.activeSlot = v;
            else if (what == "speed") change.speed = v;
            else return QStringLiteral("unknown lighting value: %1").arg(words[i]);
        }
        if (!model_.changeLighting(change))
            return model_.isPlugged() ? QStringLiteral("value out of range (brightness 0-4, effect 0-10, slot 0-3, speed 0-3)")
                                      : QStringLiteral("the keyboard is unplugged");
        dispatchEvents();
        return QStringLiteral("lighting changed; reported 0x01 and 0x72");
    }
    if (verb == "damage" && words.size() == 2) {
        const auto area = ParseMemoryArea(words[1].toLower().toStdString());
        if (!area) return QStringLiteral("damage needs settings, colours or slot0 to slot3");
        model_.damageArea(*area);
        memoryMayHaveChanged();
        return QStringLiteral("%1 damaged").arg(words[1]);
    }
    return QStringLiteral("unknown command: %1 (try help)").arg(line.trimmed());
}

}  // namespace varkel::sim
