// The settings file: any text is read as an INI document, the settings are
// taken from it, and the rewritten document reads back the same.
#include <string>
#include <string_view>

#include "profiles/settings_file.h"

using namespace varkel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsDocument document;
    document.loadText(text);
    AppSettings settings;
    try {
        ReadStartupSettings(document, settings);
        ReadLanguageSetting(document, settings);
    } catch (const InvalidIntegerError& e) {
        if (std::string(e.what()) != "'" + e.text() + "' is not a valid integer value") __builtin_trap();
        return 0;
    }

    // Missing keys were filled in; writing and reading again finds them all.
    SettingsDocument reread;
    reread.loadText(document.text());
    AppSettings again;
    if (ReadStartupSettings(reread, again) || ReadLanguageSetting(reread, again)) __builtin_trap();
    if (again.vid != settings.vid || again.pid != settings.pid || again.currentProfile != settings.currentProfile ||
        again.language != settings.language)
        __builtin_trap();
    return 0;
}
