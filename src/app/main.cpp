#include <QApplication>

#include "app/start_up.h"
#include "platform/fonts/font_configuration.h"

int main(int argc, char** argv) {
    // Read while Qt starts; the window's first text needs it.
    varkel::platform::ReadFontConfigurationAhead();
    QApplication application(argc, argv);
    return varkel::app::RunProgram();
}
