// Everything the program keeps for the whole run apart from its windows: the
// settings, the five profiles with the device image, the macro table, the
// interface language, the device list, the link to the keyboard, the key
// actions (with the profile switches) and the game profiles. Owned by the start-up code and handed to
// the main window.
#pragma once

#include "profiles/profile_set.h"

#include <filesystem>
#include <memory>

#include "app/game_profiles.h"
#include "app/trace_setting.h"
#include "device/keyboard_stack.h"
#include "i18n/language_tables.h"
#include "keys/key_action_service.h"
#include "macros/macro_table.h"
#include "platform/folder/program_folder.h"
#include "platform/hid/device_list.h"
#include "platform/repeat/key_repeat.h"
#include "profiles/profile_store.h"
#include "profiles/settings_file.h"

namespace varkel::app {

struct ProgramCore {
    // `session`: the display session start-up found; by default that of the
    // application object.
    ProgramCore(platform::ProgramFolders folders, std::unique_ptr<hid::DeviceList> deviceList,
                std::unique_ptr<platform::KeyRepeatControl> repeat, const device::LinkOptions& linkOptions = {},
                platform::DisplaySession session = platform::ApplicationDisplaySession());
    ~ProgramCore();

    // The settings file (created from the factory copy when missing) and the
    // language setting. Throws InvalidIntegerError for a value that is not a
    // number.
    void loadSettings();
    // The language tables from the setting and the system's locale.
    void chooseLanguage(const QString& systemLocaleName);
    // The five profile files and the macro file.
    void loadProfilesAndMacros();
    // The connection to the keyboard named by the settings; after loadSettings.
    device::KeyboardConnection& connectKeyboard(int settleMs = 100);
    // The game profiles, on or off as the settings say; after the profiles
    // are loaded and the keyboard's connection exists.
    void startGameProfiles();
    // The tray's switch: turns the game profiles on or off and keeps it in
    // the settings.
    void setGameProfiles(bool on);

    // Where the files are read and written; the one place that decides it.
    platform::ProgramFolders folders;
    const platform::DisplaySession session;
    AppSettings settings;
    ProfileSet profiles;
    // The one owner of the profile, macro and settings files.
    ProfileStore store;
    MacroTable macros;
    Localisation texts;
    std::unique_ptr<platform::KeyRepeatControl> keyRepeat;
    device::KeyboardStack keyboard;
    // The stack's parts under the names the windows use.
    std::unique_ptr<hid::DeviceList>& devices = keyboard.devices;
    device::DeviceLink& link = keyboard.link;
    device::KeyboardLeds& leds = keyboard.leds;
    device::ProfileSync& sync = keyboard.sync;
    device::ProfileCommands& commands = keyboard.commands;
    std::unique_ptr<device::KeyboardConnection>& connection = keyboard.connection;
    KeyActionService keyActions;
    GameProfiles games;
    // Started by loadSettings, once the settings file exists.
    std::unique_ptr<TraceSetting> trace;
};

}  // namespace varkel::app
