// A skin control: one line of a skin description, made live on a page.
#pragma once

#include "skin/skin_image.h"
#include "skin/skin_rect.h"

#include <QString>

#include <algorithm>
#include <array>
#include <string>

namespace varkel {

enum class ControlKind : int { Push = 0, Check = 1, ColourCell = 2, TintArea = 3, Number = 4, Slider = 5 };

// Font style bits of a font record.
enum SkinFontStyle : unsigned { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

// Index into SkinControl::fonts.
enum SkinFontState : int { kFontNormal = 0, kFontOver = 1, kFontDown = 2, kFontDisable = 3 };

struct SkinFontRecord {
    int size = 8;  // points (96 pixels per inch)
    unsigned style = 0;
    PackedColour colour = 0;
};

// Where a caption sits across its text rectangle: left and right keep 4
// pixels from the edge.
enum class TextAlign : int { Left = -1, Centre = 0, Right = 1 };

// How a control shows its caption.
struct TextStyle {
    TextAlign align = TextAlign::Left;
    bool label = false;  // a label: the control is disabled, never clicked
    bool wrap = false;   // a word-wrapped block, else one line ending in an ellipsis
    bool fit = false;    // the control is hit on its caption only
    SkinRect rect = {};  // of positive size: replaces the control's text rectangle
};

// A hit area with its mouse state.
struct SkinArea {
    SkinRect rect;
    bool pressed = false;   // the button went down inside and is still down inside
    bool over = false;      // the mouse is inside
    bool captured = false;  // owns the mouse since the button went down inside it
    bool clicked = false;   // a completed click waits to be processed
};

// Which sub-area of a number control or slider owns the mouse.
enum class SubArea : int { None, Number, Up, Down, Thumb, Track };

// Thumb image slots of a slider (enabled image of each pair).
enum ThumbDirection : int { kThumbUp = 0, kThumbDown = 1, kThumbLeft = 2, kThumbRight = 3 };

struct SkinControl {
    // Common fields.
    QString caption;
    QString toolTip;  // shown while the pointer rests on the control; empty: none
    ControlKind kind = ControlKind::Push;
    bool enabled = true;
    bool visible = true;   // invisible controls are neither drawn nor hit (tint areas are drawn)
    bool drawnWhileHeld = false;  // asked to draw while visible, its page's redraws held
    bool checked = false;  // latched Down look
    SubArea activeArea = SubArea::None;
    int group = -1;  // radio group, or negative for none
    std::string name;
    TextAlign alignment = TextAlign::Left;
    bool wrap = false;   // word-wrapped block instead of one line with end ellipsis
    std::array<SkinFontRecord, 4> fonts{};  // Normal, Over, Down, Disable
    SkinArea main;
    bool changed = false;
    SkinRect textRect;
    int slantX = 0;
    int slantY = 0;
    SkinRect lookRect;
    bool fitHitArea = false;  // the main area shrinks to the caption

    // Fields of the other kinds.
    PackedColour colour = 0;  // colour cell, tint area
    bool tintWhite = false;   // colour cell: recolour near-white pixels only
    int spinMin = -1;
    int spinMax = -1;
    int spinValue = -1;
    bool showNumber = true;
    SkinArea numberArea;
    SkinArea upArea;
    SkinArea downArea;
    int sliderMin = -1;
    int sliderMax = -1;
    int sliderValue = -1;
    bool reversed = false;  // value grows to the left, or downwards
    bool vertical = false;
    int direction = kThumbUp;
    SkinArea thumbArea;
    SkinArea trackArea;
    SkinRect extentRect;  // (dx, dy, dx + width, dy + height) of the lit area
    SkinRect attachedRect;
    std::string attachedName;
    int alpha = 100;  // tint area blend weight 0..255
};

// The part of the page a control's look covers: its rectangle, widened by
// its slant.
inline SkinRect DrawnArea(const SkinControl& c) {
    if (c.slantX == 0 && c.slantY == 0) return c.lookRect;
    return {std::min(c.lookRect.left, c.lookRect.left + c.slantX), c.lookRect.top + std::min(0, c.slantY),
            std::max(c.lookRect.right, c.lookRect.right + c.slantX), c.lookRect.bottom + std::max(0, c.slantY)};
}

// The lit area beside a slider's thumb when the thumb is at `thumb`: the
// track up to the thumb's middle, or the control's extent rectangle placed
// from the thumb.
inline SkinRect SliderLitArea(const SkinControl& c, const SkinRect& thumb) {
    SkinRect lit = c.trackArea.rect;
    if (c.extentRect.isEmpty()) {
        if (c.vertical) lit.bottom = thumb.top + thumb.height() / 2;
        else lit.right = thumb.left + thumb.width() / 2;
        return lit;
    }
    lit.left = thumb.left + c.extentRect.left;
    lit.top = (c.direction == kThumbUp || c.direction == kThumbLeft) ? thumb.top + c.extentRect.top
                                                                     : thumb.top - c.extentRect.top;
    lit.right = lit.left + c.extentRect.width();
    lit.bottom = lit.top + c.extentRect.height();
    return lit;
}

// Everything a slider can show, at any value: its track and the lit area
// at either end of the track (the area between lies within the two).
inline SkinRect SliderSweep(const SkinControl& c) {
    const SkinRect& track = c.trackArea.rect;
    const SkinRect& thumb = c.thumbArea.rect;
    if (thumb.isEmpty()) return track;
    const int tw = thumb.width();
    const int th = thumb.height();
    const int span = std::max(0, c.vertical ? track.height() - th : track.width() - tw);
    auto thumbAt = [&](int offset) -> SkinRect {
        if (c.vertical) return {track.left, track.bottom - th - offset, track.left + tw, track.bottom - offset};
        return {track.left + offset, thumb.top, track.left + offset + tw, thumb.bottom};
    };
    const SkinRect first = SliderLitArea(c, thumbAt(0));
    const SkinRect last = SliderLitArea(c, thumbAt(span));
    return {std::min({track.left, first.left, last.left}), std::min({track.top, first.top, last.top}),
            std::max({track.right, first.right, last.right}), std::max({track.bottom, first.bottom, last.bottom})};
}

}  // namespace varkel
