// Keeps a modal dialog in front of the windows it blocks. A window blocked
// by a modal dialog takes no input; where the desktop still raises and
// focuses it on a click (sway does, and places dialogs on its own), the
// user would be left with a window that ignores them and the dialog hidden
// behind it. So when a blocked window becomes the active one, the dialog is
// raised and asks for the focus again (through xdg-activation on Wayland,
// where the compositor offers it; under sway through its IPC socket).
#pragma once

#include <QObject>

#include <string>

#include "platform/window/display_session.h"

namespace varkel::app {

class ModalFront : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application.
    explicit ModalFront(platform::DisplaySession session, QObject* parent = nullptr);
    ~ModalFront() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string swaySocket_;  // under sway, its IPC socket
};

}  // namespace varkel::app
