// The picture of the full-size keyboard: where each of the 110 keys of the
// key table sits, and how a key cap is drawn.
#pragma once

#include <QPoint>

#include "skin_page.h"

namespace varkel::skinart {

constexpr int kKeyUnit = 34;  // pixels per key unit
// The keyboard spans 23 units across and 6.3 rows down.
QSize KeyboardPictureSize();
// Adds the key controls in key-table order with their legends.
void AddKeyboardKeys(SkinPage& page, QPoint origin);
// The keyboard body under the keys.
void DrawKeyboardChassis(QPainter& p, const QRect& r);

}  // namespace varkel::skinart
