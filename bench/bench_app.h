// What the benches that run the program's windows share: one application
// object, offscreen unless an X display is given, and a device list that
// finds no keyboard of its own (the bench plugs in the one it drives).
#pragma once

#include <QApplication>

#include <string>

#include "platform/hid/device_list.h"

namespace varkel::bench {

inline QApplication& BenchApp(const char* programName) {
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VARKEL_OFFSCREEN_SCREEN);
    static QApplication* app = new QApplication(argc, argv);  // outlives the static destructors
    return *app;
}

inline hid::DeviceListOptions NoDevices() {
    hid::DeviceListOptions options;
    options.hidraw = false;
    options.virtualDevices = false;
    return options;
}

}  // namespace varkel::bench
