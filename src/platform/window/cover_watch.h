// Whether a window is wholly covered by other windows, where the window
// system tells: on X11 the server's visibility notices, which the window
// asks for itself. Elsewhere, and under a compositing manager (which draws
// every window off screen, so the server calls none covered), a window is
// never taken as covered.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace varkel::platform {

class CoverWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CoverWatch(QObject* parent = nullptr);
    ~CoverWatch() override;

    // Follows `window`, whose native window must exist; again after each
    // time it is shown (the notices are asked for anew).
    void watch(QWindow* window);
    bool covered() const { return covered_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void coveredChanged(bool covered);

private:
    QPointer<QWindow> window_;
    unsigned long windowId_ = 0;
    bool covered_ = false;
};

}  // namespace varkel::platform
