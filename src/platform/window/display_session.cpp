#include "platform/window/display_session.h"

#include <QGuiApplication>

namespace varkel::platform {

DisplaySession ApplicationDisplaySession() {
    return DisplaySessionOf(QGuiApplication::platformName().toStdString());
}

}  // namespace varkel::platform
