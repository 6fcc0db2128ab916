// The kinds of skin control. A page loads every control as a push control;
// the window code then makes some of them another kind by name (SkinPage's
// Make... operations). Each kind keeps its own fields and says how it draws,
// follows the mouse and takes a click.
#pragma once

#include "skin/skin_control.h"
#include "skin/tint_runs.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace varkel {

// `value` within [low, high]; `low` where the range is empty.
inline int ClampToRange(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// A button: draws the look of its state, takes every click.
struct PushControl final : SkinControl {
    PushControl() = default;
    explicit PushControl(const SkinControl& loaded) : SkinControl(loaded) {}
};

// A check control toggles on each click; a member of a radio group (group
// 0 or more) is only ever checked by a click, which unchecks the others.
struct CheckControl final : SkinControl {
    explicit CheckControl(const SkinControl& loaded) : SkinControl(loaded) {}
    bool acceptClick(const ClickContext& click) override;
};

// A cell filled with a colour over its look: all of it, or only the
// near-white pixels.
struct ColourCell final : SkinControl {
    explicit ColourCell(const SkinControl& loaded) : SkinControl(loaded) {}
    PackedColour colour = 0;
    bool tintWhite = false;

    void draw(SkinCanvas& canvas) override;
    void setColour(PackedColour c, int) override { colour = c & 0xFFFFFF; }
};

// An area of the page tinted with a colour at a blend weight: a key of the
// keyboard picture.
struct TintArea final : SkinControl {
    explicit TintArea(const SkinControl& loaded) : SkinControl(loaded) {}
    PackedColour colour = 0;
    int alpha = 100;  // blend weight 0..255

    void draw(SkinCanvas& canvas) override;
    bool drawnWhileHidden() const override { return true; }
    void setColour(PackedColour c, int a) override {
        colour = c & 0xFFFFFF;
        alpha = a;
    }
    // Shows the colour over the look drawn last, from the untinted pixels
    // kept then, without drawing the look again: the live key colours
    // change every key ten times a second. False when no pixels are kept
    // (not drawn yet, drawn without a tint, or drawn over since); the area
    // is then to be drawn whole.
    bool drawColour(SkinCanvas& canvas);
    // Something else was drawn over `rect`: what the area keeps may no
    // longer be under its tint.
    void drawnOver(const SkinRect& rect);
    // Where the kept pixels lie, in page units; empty when none are kept.
    const QRect& tintedArea() const { return keptArea_; }

private:
    // The runs of `area` (page units), which lies at `pixels` of the buffer.
    TintRuns RunsOf(SkinCanvas& canvas, const QRect& area, const QRect& pixels) const;

    TintRuns keptRuns_;              // from keptPixels_'s top left
    std::vector<uint8_t> untinted_;  // the runs' pixels before the tint
    QRect keptArea_;                 // in page units
    QRect keptPixels_;               // the same in buffer pixels
};

// A number with up and down arrows at its right edge, stepping within its
// range; or, without the number, a caption with the arrows.
struct NumberControl final : SkinControl {
    explicit NumberControl(const SkinControl& loaded) : SkinControl(loaded) {}
    int minimum = -1;
    int maximum = -1;
    int value = -1;
    bool showNumber = true;
    SkinArea numberArea;
    SkinArea upArea;
    SkinArea downArea;
    SubArea activeArea = SubArea::None;

    // Splits the control into the number and the two arrows.
    void setUp(int min, int max, bool number);
    // The value within the range; the caption shows it, or `text`.
    void setValue(int v, const QString& text);

    int currentValue() const override { return value; }
    void draw(SkinCanvas& canvas) override;
    void addPartsShownFrom(const StatePicture& picture, const StateLooks& looks, QRegion& parts) const override;
    bool track(int x, int y, bool down, bool front) override;
    bool acceptClick(const ClickContext& click) override;
};

// Thumb image slots of a slider (enabled image of each pair).
enum ThumbDirection : int { kThumbUp = 0, kThumbDown = 1, kThumbLeft = 2, kThumbRight = 3 };

// A slider: a thumb on a track, lighting the part of the page beside the
// thumb from the Down picture.
struct SliderControl final : SkinControl {
    SliderControl() = default;
    explicit SliderControl(const SkinControl& loaded) : SkinControl(loaded) {}
    int minimum = -1;
    int maximum = -1;
    int value = -1;
    bool reversed = false;  // value grows to the left, or downwards
    bool vertical = false;
    int direction = kThumbUp;  // the thumb image it shows
    SkinArea thumbArea;
    SkinArea trackArea;
    SkinRect extentRect;  // (dx, dy, dx + width, dy + height) of the lit area
    SubArea activeArea = SubArea::None;

    // Takes the track from the control's area and the thumb's size from its
    // image among `thumbs` (`scale` pixels to a page unit); `thumbSide`
    // picks the down (horizontal) or right (vertical) thumb.
    void setUp(SkinRect extent, int min, int max, bool isReversed, bool thumbSide,
               const std::array<QImage, 8>& thumbs, int scale = 1);
    // The value within the range; the thumb follows unless it is dragged.
    void setValue(int v);
    // The lit area when the thumb is at `thumb`: the track up to the
    // thumb's middle, or the extent rectangle placed from the thumb.
    SkinRect litArea(const SkinRect& thumb) const;

    int currentValue() const override { return value; }
    void draw(SkinCanvas& canvas) override;
    // Everything the slider can show, at any value: its track and the lit
    // area at either end of the track (the area between lies within the two).
    SkinRect sweep() const override;
    void addPartsShownFrom(const StatePicture& picture, const StateLooks& looks, QRegion& parts) const override;
    bool track(int x, int y, bool down, bool front) override;
    bool acceptClick(const ClickContext& click) override;

private:
    void placeThumb();
    std::optional<int> valueAt(int x, int y) const;
};

}  // namespace varkel
