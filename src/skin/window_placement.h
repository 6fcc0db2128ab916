// Keeps the skinned windows on screen: a window opens fully inside the free
// area (panels excluded) of the screen it is on, so that its commands can be
// reached on a small screen too.
#pragma once

#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace varkel {

// The top-left corner for `window` that puts it inside `available`, moving it
// as little as possible. A window larger than the area keeps its top-left
// corner in the area, where its title row and commands are.
QPoint PlaceWithin(const QRect& window, const QRect& available);

// The screen a window's centre is on (the window's own screen, or the
// primary one, when its centre is on none); null without any screen.
QScreen* ScreenOf(const QWidget& window);

// The free area of the screen a window's centre is on (the window's own
// screen, or the primary one, when its centre is on none); empty without
// any screen.
QRect ScreenAreaOf(const QWidget& window);

// Moves a top-level window onto the free area of the screen its centre is
// on (the primary screen when its centre is on none).
void KeepOnScreen(QWidget& window);

}  // namespace varkel
