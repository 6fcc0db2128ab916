#include "macros/key_capture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include "macros/x_key_map.h"

namespace varkel {

KeyCapture::KeyCapture(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) applicationActivated();
            else applicationDeactivated();
        });
    }
}

KeyCapture::~KeyCapture() {
    if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void KeyCapture::setKeyCapture(bool on, bool remember) {
    recorder_.reset();
    if (remember) captureWanted_ = on;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (on && !installed_) {
        app->installEventFilter(this);
        installed_ = true;
    } else if (!on && installed_) {
        app->removeEventFilter(this);
        installed_ = false;
    }
}

std::optional<KeyTransition> KeyCapture::TransitionOf(const QKeyEvent& event) {
    const auto key = VirtualKeyOfXKey(event.nativeScanCode(), event.nativeVirtualKey());
    if (!key) return std::nullopt;
    KeyTransition transition;
    transition.virtualKey = key->code;
    transition.flags = (key->extended ? kKeyExtended : 0u) | (event.type() == QEvent::KeyRelease ? kKeyUp : 0u);
    transition.time = static_cast<uint32_t>(event.timestamp());
    return transition;
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A key that is going to be swallowed must not fire a shortcut first:
        // claiming the override lets the key event itself come through here.
        if (swallowing_ && swallowing_()) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!handler_) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // A key that is not swallowed passes here again on its way from the
        // window to the focus widget; the recorder takes it as a repeat.
        // A key with no virtual key is passed on as one that maps to no row:
        // it is still swallowed while a recording runs.
        const KeyTransition transition = TransitionOf(key).value_or(KeyTransition{
            0, key.type() == QEvent::KeyRelease ? kKeyUp : 0u, static_cast<uint32_t>(key.timestamp())});
        return handler_(transition, key.isAutoRepeat());
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace varkel
