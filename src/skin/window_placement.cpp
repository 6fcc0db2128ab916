#include "skin/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace varkel {

QPoint PlaceWithin(const QRect& window, const QRect& available) {
    if (available.isEmpty()) return window.topLeft();
    // Right and bottom edges first, then the left and top ones win.
    int x = std::min(window.left(), available.right() + 1 - window.width());
    int y = std::min(window.top(), available.bottom() + 1 - window.height());
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return {x, y};
}

void KeepOnScreen(QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QPoint place = PlaceWithin(frame, screen->availableGeometry());
    if (place != frame.topLeft()) window.move(place);
}

}  // namespace varkel
