// Number controls: a number (or caption) with up and down arrows.
#include "skin/skin_canvas.h"
#include "skin/skin_kinds.h"
#include "skin/skin_pixels.h"

namespace varkel {

// Splits main, which must already hold its final rectangle, into the number and a 16-wide arrow
// column. HitTest counts both edges as inside, so neighbours start one further on. With right 100,
// top 10 and bottom 30, the number ends at 84, the arrows start at 85, Up covers 10 to 20 and Down
// 21 to 30.
void NumberControl::setUp(int min, int max, bool number) {
    minimum = min;
    maximum = max;
    alignment = TextAlign::Centre;
    showNumber = number;
    numberArea = main;
    numberArea.rect.right -= 16;
    upArea = main;
    upArea.rect.left = numberArea.rect.right + 1;
    downArea = upArea;
    const int split = upArea.rect.bottom - (upArea.rect.bottom - upArea.rect.top) / 2;
    upArea.rect.bottom = split;
    downArea.rect.top = split + 1;
}

// The value is clamped before it becomes the caption; text is used only when showNumber is off.
void NumberControl::setValue(int v, const QString& text) {
    value = ClampToRange(v, minimum, maximum);
    caption = showNumber ? QString::number(value) : text;
}

void NumberControl::draw(SkinCanvas& canvas) {
    // The number's background comes from the Normal picture in every state and wipes the old
    // caption before the new one is drawn.
    canvas.looks.normal->copyRect(canvas.buffer, numberArea.rect);
    for (const SkinArea* area : {&upArea, &downArea}) {
        if (StatePicture* image = canvas.looks.shown(*this, *area)) image->copyRect(canvas.buffer, area->rect);
    }
    canvas.drawCaption(*this, fontIndex(), numberArea.rect);
}

void NumberControl::addPartsShownFrom(const StatePicture& picture, const StateLooks& looks, QRegion& parts) const {
    for (const SkinArea* area : {&upArea, &downArea})
        if (looks.of(*this, *area) == &picture) parts += ToQRect(area->rect);
}

bool NumberControl::track(int x, int y, bool down, bool front) {
    bool changed = TrackArea(*this, main, x, y, down, front);
    // The non-short-circuit |= matters: each part must see the event even after an earlier one
    // changed. The shared activeArea lets one part at a time hold the mouse.
    changed |= TrackSubArea(*this, numberArea, SubArea::Number, activeArea, x, y, down, front);
    changed |= TrackSubArea(*this, upArea, SubArea::Up, activeArea, x, y, down, front);
    changed |= TrackSubArea(*this, downArea, SubArea::Down, activeArea, x, y, down, front);
    return changed;
}

bool NumberControl::acceptClick(const ClickContext&) {
    const bool up = upArea.clicked;
    const bool downClicked = downArea.clicked;
    // Clicks are cleared before the range checks, so one refused at a limit is not acted on by a
    // later call. At value 10 with maximum 10, Up returns false and the value stays.
    numberArea.clicked = upArea.clicked = downArea.clicked = false;
    if (up) {
        if (value + 1 > maximum) return false;
        setValue(value + 1, {});
        return true;
    }
    if (downClicked) {
        if (value - 1 < minimum) return false;
        setValue(value - 1, {});
        return true;
    }
    return false;
}

}  // namespace varkel
