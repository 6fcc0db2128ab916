// What every skin control does, the hit test and area tracking the kinds
// share, and the two button kinds: push and check controls.
#include "skin/skin_canvas.h"
#include "skin/skin_kinds.h"
#include "skin/skin_pixels.h"

namespace varkel {

// Checked wins over everything, even disabled; then disabled, then the mouse state. Pressed counts
// only while the mouse is over the control.
int SkinControl::fontIndex() const {
    if (checked || !enabled || !main.over) return checked ? kFontDown : (enabled ? kFontNormal : kFontDisable);
    return main.pressed ? kFontDown : kFontOver;
}

void SkinControl::draw(SkinCanvas& canvas) {
    if (StatePicture* image = canvas.looks.shown(*this, main)) canvas.drawLook(*this, *image);
    canvas.drawCaption(*this, fontIndex());
}

// Pictures are matched by address, so the area is added only when this very object supplies the
// current look.
void SkinControl::addPartsShownFrom(const StatePicture& picture, const StateLooks& looks, QRegion& parts) const {
    if (looks.of(*this, main) == &picture) parts += ToQRect(DrawnArea(*this));
}

bool SkinControl::track(int x, int y, bool down, bool front) { return TrackArea(*this, main, x, y, down, front); }

bool HitTest(const SkinControl& c, const SkinRect& r, int x, int y) {
    const int w = r.width();
    const int h = r.height();
    // An empty rectangle can't be hit, and the slant scaling below needs a non-zero height or
    // width.
    if (w <= 0 || h <= 0) return false;
    if (c.slantX == 0 && c.slantY == 0) return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
    // Within the rectangle stretched by the slant first, then within the
    // parallelogram row (column) at that point.
    const int minX = std::min(r.left, r.left + c.slantX);
    // The slant may be negative: left 10, right 30 and slantX -8 give a range of 2 to 30.
    const int maxX = std::max(r.right, r.right + c.slantX);
    const int minY = std::min(r.top, r.top + c.slantY);
    const int maxY = std::max(r.bottom, r.bottom + c.slantY);
    if (x < minX || x > maxX || y < minY || y > maxY) return false;
    const int left = c.slantX != 0 ? r.left + ScaledRound(r.bottom - y, c.slantX, h) : r.left;
    const int top = c.slantY != 0 ? r.top + ScaledRound(r.right - x, c.slantY, w) : r.top;
    return left <= x && x <= left + w && top <= y && y <= top + h;
}

// Advances one area by one mouse event. Button down inside sets pressed and captured, and a
// release inside while both hold sets clicked. Clicked is not reset here; whoever handles the
// click must do that. Hidden controls and pages not in front count as outside.
bool TrackArea(const SkinControl& c, SkinArea& area, int x, int y, bool down, bool front) {
    const bool inside = front && c.visible && HitTest(c, area.rect, x, y);
    bool changed = false;
    if (inside) {
        if (!area.over) {
            area.over = true;
            changed = true;
        }
        if (area.pressed) {
            if (!down && area.captured) {
                area.captured = false;
                area.pressed = false;
                area.clicked = true;
                changed = true;
            }
        } else if (down) {
            // Only the button's state is tested, so dragging in with it held also presses the
            // area.
            area.pressed = true;
            area.captured = true;
            changed = true;
        }
    } else {
        if (area.pressed || area.over) {
            area.pressed = false;
            area.over = false;
            changed = true;
        }
        // Capture outlasts leaving the area while the button stays down, so coming back presses it
        // again. Releasing outside drops it without a click.
        if ((!down || !front) && area.captured) area.captured = false;
    }
    return changed;
}

// Tracks one part of a control whose parts share active. The part that captures the mouse becomes
// active and the others ignore events until it lets go: a press begun on Up and dragged over Down
// leaves Down untouched.
bool TrackSubArea(const SkinControl& c, SkinArea& area, SubArea which, SubArea& active, int x, int y, bool down,
                  bool front) {
    if (active != SubArea::None && active != which) return false;
    const bool changed = TrackArea(c, area, x, y, down, front);
    if (active == SubArea::None && area.captured) active = which;
    else if (active == which && !area.captured) active = SubArea::None;
    return changed;
}

bool CheckControl::acceptClick(const ClickContext& click) {
    // A negative group is an independent check box, and each click toggles it. In a group a click
    // can only check, so clicking the checked member changes nothing and returns false.
    if (group < 0) {
        click.check(*this, !checked);
        return true;
    }
    if (checked) return false;
    click.check(*this, true);
    return true;
}

}  // namespace varkel
