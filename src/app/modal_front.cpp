#include "app/modal_front.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>

#include "platform/sway/sway_ipc.h"

namespace varkel::app {

namespace {

// Whether `modal` keeps input from `window`: every other window when it is
// application modal, its parent windows when it is window modal.
bool Blocks(const QWidget& modal, const QWidget& window) {
    if (modal.windowModality() == Qt::ApplicationModal) return true;
    if (modal.windowModality() != Qt::WindowModal) return false;
    for (const QWidget* parent = modal.parentWidget(); parent; parent = parent->parentWidget())
        if (parent->window() == &window) return true;
    return false;
}

}  // namespace

ModalFront::ModalFront(platform::DisplaySession session, QObject* parent) : QObject(parent) {
    if (const char* sway = std::getenv("SWAYSOCK"); sway && session == platform::DisplaySession::Wayland)
        swaySocket_ = sway;
    qApp->installEventFilter(this);
}

ModalFront::~ModalFront() {
    if (qApp) qApp->removeEventFilter(this);
}

bool ModalFront::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
    auto* activated = static_cast<QWidget*>(watched);
    QWidget* modal = QApplication::activeModalWidget();
    if (!activated->isWindow() || !modal || activated == modal || !activated->isVisible()) return false;
    if (!Blocks(*modal, *activated)) return false;
    // After the activation is done: the dialog asks for the front in turn.
    QTimer::singleShot(0, modal, [this, dialog = QPointer<QWidget>(modal)] {
        if (!dialog || !dialog->isVisible()) return;
        dialog->raise();
        dialog->activateWindow();
        // sway turns an activation request into an urgency hint by default
        // (focus_on_window_activation): there the dialog is focused through
        // sway's own socket.
        if (!swaySocket_.empty())
            platform::SwayFocusWindow(swaySocket_, getpid(), dialog->width(), dialog->height());
    });
    return false;
}

}  // namespace varkel::app
