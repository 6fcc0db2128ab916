// The built program in a sway session of the test: a program folder of its
// own in the session's home, the simulated keyboard plugged in over its
// socket, and what a test asks of them: the program's windows as sway
// places them, screenshots, the report trace, control positions from the
// skin files, keys.
#pragma once

#include "support/sway_session.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varkel::testing {

// Polls `done` until it holds or `timeoutMs` passed; whether it held. The
// test's own event loop, where it has one, runs meanwhile.
bool Eventually(const std::function<bool()>& done, int timeoutMs = 10000);

class SwayProgram {
public:
    explicit SwayProgram(const SwaySession& sway) : sway_(sway) {}

    // Copies the built program folder, plugs the simulated keyboard in and
    // starts the program with `arguments`; with `trace`, every report goes
    // to the trace file.
    bool start(bool trace, const std::vector<std::string>& extraEnvironment = {},
               const std::vector<std::string>& arguments = {});
    // The language the next start() begins in, as the "Language" setting
    // holds it (-1: the desktop's).
    void setLanguageSetting(int language) { language_ = language; }
    const std::string& error() const { return error_; }
    pid_t pid() const { return program_.pid(); }
    // Ends the program as a session's end does (SIGTERM) and waits for it;
    // its exit status.
    std::optional<int> stop() { return program_.stop(); }
    // Pulls the simulated keyboard out.
    void unplugKeyboard() { keyboard_.stop(); }
    // The program's standard error so far.
    std::string log() const;
    std::string trace() const;
    // The commands of the output reports in the trace, in order.
    std::vector<int> commandsSent() const;
    std::string skinFolder() const { return folder_ + "/skins"; }

    // Waits until the program shows `count` windows; their content areas on
    // the output (first mapped first), as many as there are at the end.
    std::vector<QRect> waitForWindow(std::size_t count, int timeoutMs = 10000) const;
    // Waits until the keyboard has been read and connected, the window shows
    // its state and is enabled (as the trace tells): the window takes clicks
    // from then on.
    bool waitForKeyboard(int timeoutMs = 10000) const;

    QImage screenshot(const QRect& area) const;

    // A skin page's picture, its size, and a control's top-left corner and
    // centre in it, plus `offset`; from the skin files.
    QImage pagePicture(const std::string& descriptionFile) const;
    QSize pageSize(const std::string& descriptionFile) const { return pagePicture(descriptionFile).size(); }
    QPoint controlTopLeft(const std::string& descriptionFile, const std::string& control) const;
    std::optional<QPoint> controlCentre(const std::string& descriptionFile, const std::string& control,
                                        QPoint offset) const;
    // Whether a control of the page lies at `point` (page coordinates).
    bool controlAt(const std::string& descriptionFile, QPoint point) const;

private:
    const SwaySession& sway_;
    std::string folder_;
    std::string error_;
    int language_ = -1;
    SessionProgram keyboard_;
    SessionProgram program_;
};

}  // namespace varkel::testing
