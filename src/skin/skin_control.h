// A skin control: one line of a skin description, made live on a page. The
// fields and behaviour every control has are here; each kind of control
// (skin_kinds.h) adds its own fields, drawing, mouse tracking and click rule.
#pragma once

#include "skin/skin_image.h"
#include "skin/skin_rect.h"

#include <QPoint>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace varkel {

class SkinCanvas;
class StatePicture;
struct SkinControl;
struct StateLooks;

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

// The mouse event that completed a click, and what a click rule may ask of
// the page.
struct ClickContext {
    QPoint mouse;  // page point
    bool down = false;
    bool front = false;
    // Checks or unchecks a control with its radio group, and draws them.
    std::function<void(SkinControl&, bool checked)> check;
};

struct SkinControl {
    SkinControl() = default;
    virtual ~SkinControl() = default;

    QString caption;
    QString toolTip;  // shown while the pointer rests on the control; empty: none
    // What a screen reader calls the control where neither its caption, its
    // label nor its tooltip says it; empty: none.
    QString accessibleName;
    bool label = false;  // a text of the page, not a control the user works
    bool enabled = true;
    bool visible = true;   // invisible controls are neither drawn nor hit (tint areas are drawn)
    bool drawnWhileHeld = false;  // asked to draw while visible, its page's redraws held
    bool checked = false;  // latched Down look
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
    // A second rectangle painted in this control's state, and the control
    // whose caption is drawn there.
    SkinRect attachedRect;
    std::string attachedName;

    // The font record the control's state shows its caption in.
    int fontIndex() const;

    // --- What the kinds do differently ------------------------------------
    // Draws the look of the control's state and its caption.
    virtual void draw(SkinCanvas& canvas);
    // Tint areas keep being drawn while hidden: they colour the page itself.
    virtual bool drawnWhileHidden() const { return false; }
    // The area beyond its look that the control shows at some value (a
    // slider's lit area), or empty.
    virtual SkinRect sweep() const { return {}; }
    // Adds the parts of the page it shows from `picture` in its state now.
    virtual void addPartsShownFrom(const StatePicture& picture, const StateLooks& looks, QRegion& parts) const;
    // Follows the mouse at (x, y); true when the look changed.
    virtual bool track(int x, int y, bool down, bool front);
    // Whether a completed click counts, after any change it makes.
    virtual bool acceptClick(const ClickContext&) { return true; }
    // The colour the control shows, where its kind shows one.
    virtual void setColour(PackedColour, int /*alpha*/) {}
    // The value a number control or slider holds; -1 for the other kinds.
    virtual int currentValue() const { return -1; }

protected:
    // The kinds are made from the control as it was loaded.
    SkinControl(const SkinControl&) = default;
    SkinControl& operator=(const SkinControl&) = delete;
};

// The part of the page a control's look covers: its rectangle, widened by
// its slant.
inline SkinRect DrawnArea(const SkinControl& c) {
    if (c.slantX == 0 && c.slantY == 0) return c.lookRect;
    return {std::min(c.lookRect.left, c.lookRect.left + c.slantX), c.lookRect.top + std::min(0, c.slantY),
            std::max(c.lookRect.right, c.lookRect.right + c.slantX), c.lookRect.bottom + std::max(0, c.slantY)};
}

// Whether (x, y) lies in `r` placed on control `c`, slant included.
bool HitTest(const SkinControl& c, const SkinRect& r, int x, int y);
// Follows the mouse over one area of `c`; true when its look changed.
bool TrackArea(const SkinControl& c, SkinArea& area, int x, int y, bool down, bool front);
// The same for one of several sub-areas: the sub-area `active` names owns
// the mouse alone until it lets go.
bool TrackSubArea(const SkinControl& c, SkinArea& area, SubArea which, SubArea& active, int x, int y, bool down,
                  bool front);

}  // namespace varkel
