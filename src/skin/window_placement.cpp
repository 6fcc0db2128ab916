/*
 * Brings a window's frame inside the free area of its screen, going by the frame's centre to
 * choose the screen and moving nothing when the frame already fits.
 */
#include "skin/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace varkel {

QPoint PlaceWithin(const QRect& window, const QRect& available) {
    // The area is empty when there is no screen: the window then stays put.
    if (available.isEmpty()) return window.topLeft();
    // Right and bottom edges first, then the left and top ones win.
    int x = std::min(window.left(), available.right() + 1 - window.width());
    int y = std::min(window.top(), available.bottom() + 1 - window.height());
    // With a width of 1200 at left 100 in an area from 0 to 999, min gives -200 and max 0.
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return {x, y};
}

QScreen* ScreenOf(const QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen) screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen;
}

QRect ScreenAreaOf(const QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    return screen ? screen->availableGeometry() : QRect();
}

void KeepOnScreen(QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QPoint place = PlaceWithin(frame, ScreenAreaOf(window));
    if (place != frame.topLeft()) window.move(place);
}

}  // namespace varkel
