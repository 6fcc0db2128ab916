/*
 * Reads and writes key repeat in KDE's kcminputrc and tells the session bus about a change. Both
 * directions load the whole file first; a write changes two keys in it, replaces the file and only
 * then sends the signal, so that a listener reloading on it finds the new values.
 */
#include "platform/repeat/kde_repeat_setting.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QHash>

// Narrow text only; the Debian header keeps the template bodies behind
// SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "profiles/atomic_file.h"

namespace varkel::platform {

namespace {

constexpr char kGroup[] = "Keyboard";
constexpr char kDelayKey[] = "RepeatDelay";
constexpr char kRateKey[] = "RepeatRate";
// What KDE's keyboard settings use while the file holds no values.
constexpr RepeatValues kKdeDefaults{600, 25};

// KDE's files are case-sensitive and written without spaces around "=".
using KdeIni = CSimpleIniCaseA;

// True with `ini` left empty when the file does not exist; false when it exists but cannot be
// read, or when its existence cannot be determined.
bool Load(const std::filesystem::path& file, KdeIni& ini) {
    const auto bytes = ReadWholeFile(file, 1u << 20);
    std::error_code error;
    if (!bytes) return !std::filesystem::exists(file, error) && !error;  // a missing file is an empty one
    return ini.LoadData(reinterpret_cast<const char*>(bytes->data()), bytes->size()) >= 0;
}

}  // namespace

std::filesystem::path KdeRepeatSetting::DefaultFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored, as the XDG base directory specification asks.
    if (config && *config == '/') return std::filesystem::path(config) / "kcminputrc";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".config" / "kcminputrc";
}

std::optional<RepeatValues> KdeRepeatSetting::read() {
    KdeIni ini;
    ini.SetSpaces(false);
    if (!Load(file_, ini)) return std::nullopt;
    const long delay = ini.GetLongValue(kGroup, kDelayKey, kKdeDefaults.delayMs);
    const double rate = ini.GetDoubleValue(kGroup, kRateKey, kKdeDefaults.rate);
    // One value out of range discards both: a delay of 300 with a rate of 0 gives 600 and 25.
    if (delay <= 0 || rate <= 0) return kKdeDefaults;
    return RepeatValues{static_cast<int>(delay), rate};
}

bool KdeRepeatSetting::write(const RepeatValues& values) {
    KdeIni ini;
    ini.SetSpaces(false);
    if (!Load(file_, ini)) return false;  // a file that cannot be read is not written over
    std::ostringstream rate;
    // Two decimals are stored: speed 25 is a rate of 24.677…, written as "24.68".
    rate << std::fixed << std::setprecision(2) << values.rate;
    ini.SetLongValue(kGroup, kDelayKey, values.delayMs);
    ini.SetValue(kGroup, kRateKey, rate.str().c_str());
    std::string text;
    if (ini.Save(text) < 0) return false;
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (!WriteFileAtomically(file_, text)) return false;

    // QtDBus can marshal these types inside a QVariant only once they are registered.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<QHash<QString, QByteArrayList>>();
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/kcminputrc"), QStringLiteral("org.kde.kconfig.notify"),
                                                      QStringLiteral("ConfigChanged"));
    // The signal's argument maps each changed group to the names of its changed keys.
    const QHash<QString, QByteArrayList> keys{{QString::fromLatin1(kGroup), {kDelayKey, kRateKey}}};
    changed << QVariant::fromValue(keys);
    // The result of the write is that of the file; sending the signal does not alter it.
    bus_.send(changed);
    return true;
}

}  // namespace varkel::platform
