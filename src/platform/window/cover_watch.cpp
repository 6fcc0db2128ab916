#include "platform/window/cover_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace varkel::platform {

namespace {

Display* X11Display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

CoverWatch::CoverWatch(QObject* parent) : QObject(parent) {
    if (X11Display()) QCoreApplication::instance()->installNativeEventFilter(this);
}

CoverWatch::~CoverWatch() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void CoverWatch::watch(QWindow* window) {
    window_ = window;
    windowId_ = window ? static_cast<unsigned long>(window->winId()) : 0;
    Display* display = X11Display();
    if (!display || !windowId_) return;
    // The toolkit's own mask stays; the visibility notices are added to it.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, windowId_, &attributes)) return;
    if (!(attributes.your_event_mask & VisibilityChangeMask)) {
        XSelectInput(display, windowId_, attributes.your_event_mask | VisibilityChangeMask);
        XFlush(display);
    }
}

bool CoverWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !windowId_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* notice = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
    if (notice->window != windowId_) return false;
    const bool covered = notice->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != covered_) {
        covered_ = covered;
        Q_EMIT coveredChanged(covered_);
    }
    return false;
}

}  // namespace varkel::platform
