/*
 * Turns the argument list into start options; anything but one exactly matching word leaves the
 * defaults, so "hide" changes nothing.
 */
#include "app/command_line.h"

namespace varkel::app {

StartOptions ParseCommandLine(const QStringList& arguments) {
    StartOptions options;
    if (arguments.size() != 1) return options;
    const QString& argument = arguments.front();
    if (argument == QLatin1String("Destroy")) options.destroy = true;
    if (argument == QLatin1String("Hide")) options.firstShow = false;
    return options;
}

}  // namespace varkel::app
