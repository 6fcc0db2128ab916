#include "app/program_core.h"

#include <QString>

namespace varkel::app {

ProgramCore::ProgramCore(platform::ProgramFolders programFolders, std::unique_ptr<hid::DeviceList> deviceList,
                         std::unique_ptr<platform::KeyRepeatControl> repeat, const device::LinkOptions& linkOptions,
                         platform::DisplaySession displaySession)
    : folders(std::move(programFolders)),
      session(displaySession),
      store(folders.settings, profiles, folders.files),
      macros(store),
      keyRepeat(std::move(repeat)),
      keyboard(std::move(deviceList), profiles, macros, *keyRepeat, &store, linkOptions),
      keyActions(profiles, store, link, commands, session),
      games(profiles, link, commands) {}

ProgramCore::~ProgramCore() {
    // The handler captures this and calls games, so it goes first: no profile change during the
    // shutdown reaches them.
    store.setProfilesChangedHandler(nullptr);
    // The connection checks the keyboard in; it goes before the link, which
    // ends before the game profiles and the key actions go.
    keyboard.stopConnection();
    // The trace's destructor takes it off the link, so this runs while the link still stands.
    trace.reset();
    link.setTerminating();
}

void ProgramCore::loadSettings() {
    settings = store.LoadSettings();
    texts.setting = store.LoadLanguageSetting(settings);
    trace = std::make_unique<TraceSetting>(link, folders.settings, folders.state);
}

void ProgramCore::chooseLanguage(const QString& systemLocaleName) {
    const std::string locale = systemLocaleName.toStdString();
    texts.ChooseLanguage(TableOfLocale(locale));
}

void ProgramCore::loadProfilesAndMacros() {
    store.LoadProfiles(-1);
    macros.loadMacroFile(false);
}

device::KeyboardConnection& ProgramCore::connectKeyboard(int settleMs) {
    device::ConnectionOptions options;
    options.vid = settings.vid;
    options.pid = settings.pid;
    options.settleMs = settleMs;
    return keyboard.startConnection(options);
}

void ProgramCore::startGameProfiles() {
    store.setProfilesChangedHandler([this] { games.profilesChanged(); });
    if (connection) {
        QObject::connect(connection.get(), &device::KeyboardConnection::keyboardConnected, &games,
                         &GameProfiles::keyboardConnected);
        QObject::connect(connection.get(), &device::KeyboardConnection::connectionChanged, &games,
                         [this](bool present) {
                             // Only a removal is passed on here; arrivals come through
                             // keyboardConnected.
                             if (!present) games.keyboardRemoved();
                         });
    }
    games.setEnabled(settings.gameProfiles);
}

void ProgramCore::setGameProfiles(bool on) {
    settings.gameProfiles = on;
    store.SaveGameProfilesSetting(on);
    games.setEnabled(on);
}

}  // namespace varkel::app
