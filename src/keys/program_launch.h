// Launching the program of a programmable key: the path is one file, never
// a command line. An executable file starts directly, without a shell and
// without arguments, in its own folder; any other file opens with the
// desktop's default application for it.
#pragma once

#include <QString>

namespace varkel {

enum class LaunchResult {
    Started,   // an executable was started
    Opened,    // handed to the desktop's default application
    Empty,     // no path: nothing to do
    Missing,   // no such file
    Failed,    // the start or the hand-over failed
};

struct LaunchOutcome {
    LaunchResult result;
    QString why;  // a sentence for the trace: what was started or opened, or why nothing was
};

LaunchOutcome launchProgram(const QString& path);

}  // namespace varkel
