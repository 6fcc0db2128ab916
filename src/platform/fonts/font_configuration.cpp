#include "platform/fonts/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace varkel::platform {

void ReadFontConfigurationAhead() {
    // FcInit is safe to call from any thread; a second caller waits for
    // nothing and at worst reads the configuration once more. The thread
    // touches nothing of the program's, so it may outlive a quick exit.
    std::thread([] { FcInit(); }).detach();
}

}  // namespace varkel::platform
