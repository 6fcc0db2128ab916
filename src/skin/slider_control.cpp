// Sliders: the thumb on its track, the lit area beside it, dragging and
// track clicks.
#include "skin/skin_canvas.h"
#include "skin/skin_kinds.h"
#include "skin/skin_pixels.h"

namespace varkel {
namespace {

// Halves round down, so a width of 5 from left 10 gives x = 12. For a rectangle that is not empty
// the result lies inside it, which the end of a drag in track() relies on.
QPoint CentreOf(const SkinRect& r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }

}  // namespace

// Takes the geometry and limits and leaves the thumb with its size only: its place along the track
// stays 0 until placeThumb() runs, through setValue(). A missing thumb image, or one that does not
// fit the track, leaves thumbArea empty.
void SliderControl::setUp(SkinRect extent, int min, int max, bool isReversed, bool thumbSide,
                          const std::array<QImage, 8>& thumbs, int scale) {
    extentRect = extent;
    const SkinRect track = main.rect;
    if (track.width() >= track.height()) direction = thumbSide ? kThumbDown : kThumbUp;
    else direction = thumbSide ? kThumbRight : kThumbLeft;
    const QImage& thumb = thumbs[2 * direction];
    // In page units: the thumb's image is at the page's scale.
    const int tw = thumb.isNull() ? 0 : thumb.width() / scale;
    const int th = thumb.isNull() ? 0 : thumb.height() / scale;

    minimum = min;
    maximum = max;
    reversed = isReversed;
    // A square track counts as horizontal, in step with the direction chosen above.
    vertical = track.width() < track.height();
    trackArea = main;
    thumbArea = SkinArea{};
    if (tw > 0 && th > 0) {
        if (vertical) {
            if (track.width() >= tw && th / 2 < track.height()) thumbArea.rect = {track.left, 0, track.left + tw, th};
        } else if (tw / 2 < track.width() && track.height() >= th) {
            thumbArea.rect = {0, track.top, tw, track.top + th};
        }
    }
}

// While the thumb is captured only the value changes; the thumb stays under the pointer until
// acceptClick() snaps it.
void SliderControl::setValue(int v) {
    value = ClampToRange(v, minimum, maximum);
    if (!thumbArea.captured) placeThumb();
}

void SliderControl::placeThumb() {
    SkinRect& thumb = thumbArea.rect;
    // Equal limits would divide by zero below. The thumb's size is kept nowhere but in this
    // rectangle, so once emptied it stays empty until the next setUp().
    if (thumb.isEmpty() || minimum >= maximum) {
        thumb = {};
        return;
    }
    const SkinRect& track = trackArea.rect;
    const int tw = thumb.width();
    const int th = thumb.height();
    const int span = vertical ? track.height() - th : track.width() - tw;
    // With limits 0 to 10, value 3, a track 110 wide and a thumb 10 wide, the span is 100 and the
    // offset 30; reversed, v is 7 and the offset 70. A vertical offset counts up from the track's
    // bottom.
    const int v = reversed ? maximum - value : value - minimum;
    const int offset = ScaledRound(v, span, maximum - minimum);
    if (vertical) thumb = {track.left, track.bottom - th - offset, track.left + tw, track.bottom - offset};
    else thumb = {track.left + offset, thumb.top, track.left + offset + tw, thumb.bottom};
}

// The inverse of placeThumb(), taking the point as the thumb's centre. It uses the thumb's size
// but not its place, so it also works in the middle of a drag.
std::optional<int> SliderControl::valueAt(int x, int y) const {
    if (minimum >= maximum) return std::nullopt;
    const SkinRect& track = trackArea.rect;
    const SkinRect& thumb = thumbArea.rect;
    const int tw = thumb.isEmpty() ? 0 : thumb.width();
    const int th = thumb.isEmpty() ? 0 : thumb.height();
    // The centre cannot come nearer to an end than half a thumb. On a track from 0 to 110 with a
    // thumb of 10 it runs from 5 to 105, so x = 37 is 32 along, and limits 0 to 10 give 3.
    const int start = vertical ? track.top + th / 2 : track.left + tw / 2;
    const int end = std::max(start, vertical ? track.bottom - th / 2 : track.right - tw / 2);
    const int pos = ClampToRange(vertical ? y : x, start, end);
    const int d = vertical ? end - pos : pos - start;
    // A track no longer than the thumb has one position only.
    const int r = end > start ? ScaledRound(d, maximum - minimum, end - start) : 0;
    return reversed ? maximum - r : minimum + r;
}

SkinRect SliderControl::litArea(const SkinRect& thumb) const {
    SkinRect lit = trackArea.rect;
    // Without an extent the lit part runs from the track's left or top edge to the thumb's centre.
    // With one it is a rectangle of the extent's size that moves along with the thumb.
    if (extentRect.isEmpty()) {
        if (vertical) lit.bottom = thumb.top + thumb.height() / 2;
        else lit.right = thumb.left + thumb.width() / 2;
        return lit;
    }
    lit.left = thumb.left + extentRect.left;
    // With the thumb's top at 40 and an extent top of 6, this gives 46 for these two directions
    // and 34 for the others.
    lit.top = (direction == kThumbUp || direction == kThumbLeft) ? thumb.top + extentRect.top
                                                                 : thumb.top - extentRect.top;
    lit.right = lit.left + extentRect.width();
    lit.bottom = lit.top + extentRect.height();
    return lit;
}

// The lit area moves or grows steadily with the thumb, so its places at both ends of the travel,
// joined with the track, bound it at every value.
SkinRect SliderControl::sweep() const {
    const SkinRect& track = trackArea.rect;
    const SkinRect& thumb = thumbArea.rect;
    if (thumb.isEmpty()) return track;
    const int tw = thumb.width();
    const int th = thumb.height();
    const int span = std::max(0, vertical ? track.height() - th : track.width() - tw);
    // Must place the thumb as placeThumb() does, or draw() would restore too small an area.
    auto thumbAt = [&](int offset) -> SkinRect {
        if (vertical) return {track.left, track.bottom - th - offset, track.left + tw, track.bottom - offset};
        return {track.left + offset, thumb.top, track.left + offset + tw, thumb.bottom};
    };
    const SkinRect first = litArea(thumbAt(0));
    const SkinRect last = litArea(thumbAt(span));
    return {std::min({track.left, first.left, last.left}), std::min({track.top, first.top, last.top}),
            std::max({track.right, first.right, last.right}), std::max({track.bottom, first.bottom, last.bottom})};
}

// The order matters: the Normal look wipes the previous state, then come the lit part, the thumb
// and the caption on top. A disabled slider gets the Normal look and caption only.
void SliderControl::draw(SkinCanvas& canvas) {
    QImage& buffer = canvas.buffer;
    // The lit area can reach past the track; where it was at another value
    // the page shows its Normal look again.
    canvas.looks.normal->copyRect(buffer, sweep());
    if (enabled) {
        const SkinRect& thumb = thumbArea.rect;
        canvas.looks.down->copyRect(buffer, litArea(thumb));
        const QImage& image = canvas.thumbs[2 * direction];
        const PackedColour key = canvas.thumbKeys[2 * direction];
        if (!image.isNull() && !thumb.isEmpty()) {
            // The thumb's image is at the buffer's scale.
            const int scale = canvas.scale;
            // Bounded by both sizes because setUp() rounds down: an image 21 pixels wide at scale
            // 2 makes a thumb of 10 units, so 20 columns are drawn.
            for (int dy = 0; dy < thumb.height() * scale && dy < image.height(); ++dy) {
                const int y = thumb.top * scale + dy;
                if (y < 0 || y >= buffer.height()) continue;
                for (int dx = 0; dx < thumb.width() * scale && dx < image.width(); ++dx) {
                    const int x = thumb.left * scale + dx;
                    if (x < 0 || x >= buffer.width()) continue;
                    const uint8_t* src = PixelAt(image, dx, dy);
                    // Pixels of the key colour are left out, so the lit track shows through around
                    // the thumb.
                    if (PackColour(src[0], src[1], src[2]) == key) continue;
                    std::copy_n(src, 3, PixelAt(buffer, x, y));
                }
            }
        }
    }
    canvas.drawCaption(*this, fontIndex());
}

// Names the whole sweep, not just the present lit area, so that moving the slider needs no further
// read of the picture.
void SliderControl::addPartsShownFrom(const StatePicture& picture, const StateLooks& looks, QRegion& parts) const {
    // An enabled slider lights the part beside its thumb.
    if (enabled && &picture == looks.down) parts += ToQRect(sweep());
}

bool SliderControl::track(int x, int y, bool down, bool front) {
    const bool thumbOwns = activeArea == SubArea::Thumb && thumbArea.captured && visible;
    if (!thumbOwns) {
        bool changed = TrackArea(*this, main, x, y, down, front);
        const bool thumbChanged = TrackSubArea(*this, thumbArea, SubArea::Thumb, activeArea, x, y, down, front);
        // A thumb that changed keeps the track clear; otherwise the track
        // takes the mouse.
        if (thumbChanged) TrackSubArea(*this, trackArea, SubArea::Track, activeArea, x, y, false, false);
        else changed |= TrackSubArea(*this, trackArea, SubArea::Track, activeArea, x, y, down, front);
        return changed || thumbChanged;
    }
    if (enabled) {
        // Drag: the thumb's centre follows the mouse inside the track; the
        // value is taken by the click rule, here only noted.
        SkinRect& thumb = thumbArea.rect;
        const SkinRect& track = trackArea.rect;
        if (vertical) {
            const int th = thumb.height();
            // Keeps the whole thumb on the track: with a track from 0 to 110 and a thumb of 10, y
            // = 3 asks for -2 and gets 0.
            const int top = std::max(track.top, std::min(y - th / 2, track.bottom - th));
            thumb = {thumb.left, top, thumb.right, top + th};
        } else {
            const int tw = thumb.width();
            const int left = std::max(track.left, std::min(x - tw / 2, track.right - tw));
            thumb = {left, thumb.top, left + tw, thumb.bottom};
        }
        const auto at = valueAt(x, y);
        // Compares with the value last accepted; acceptClick() does the change.
        if (at && *at != value) thumbArea.clicked = true;
    }
    if (down && front) {
        main.captured = true;
        main.clicked = enabled ? thumbArea.clicked : true;
        return true;
    }
    // Released (or the owner lost the front): the main area and the thumb
    // are tested at their own centres, so they count as inside and complete
    // the click that ends the drag.
    const QPoint mainCentre = CentreOf(main.rect);
    const QPoint thumbCentre = CentreOf(thumbArea.rect);
    bool changed = TrackArea(*this, main, mainCentre.x(), mainCentre.y(), down, true);
    // Both calls must run, since each updates its own area; joining them with || could skip this
    // one.
    changed |= TrackSubArea(*this, thumbArea, SubArea::Thumb, activeArea, thumbCentre.x(), thumbCentre.y(), down, true);
    return changed;
}

// Uses up the noted clicks and returns true only when the value changes. The flags are copied
// first because they are cleared even when nothing is accepted.
bool SliderControl::acceptClick(const ClickContext& click) {
    const bool thumbClicked = thumbArea.clicked;
    const bool trackClicked = trackArea.clicked;
    thumbArea.clicked = trackArea.clicked = false;
    if (!thumbClicked && !trackClicked) return false;
    const auto at = valueAt(click.mouse.x(), click.mouse.y());
    const bool accepted = at && *at != value;
    if (accepted) setValue(*at);
    // Needed even when the value did not change: a thumb let go at offset 32, where the value 3
    // belongs at 30, moves back to 30.
    if (thumbClicked && (!click.down || !click.front)) placeThumb();  // the drag ended: snap
    return accepted;
}

}  // namespace varkel
