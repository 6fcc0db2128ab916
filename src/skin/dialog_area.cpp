/*
 * Picks the rectangle to centre a dialog over: the main window's frame, else the primary screen's
 * available area, else an empty rectangle.
 */
#include "skin/dialog_area.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace varkel {

namespace {

// QRect::right() is left + width - 1, so the edges are summed here: left 10 and width 100 give
// right 110.
SkinRect FromQRect(const QRect& g) { return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}; }

}  // namespace

SkinRect DialogCentreArea(const QWidget* mainWindow) {
    if (mainWindow) return FromQRect(mainWindow->frameGeometry());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return FromQRect(screen->availableGeometry());
    return {};
}

}  // namespace varkel
