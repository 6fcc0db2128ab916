// What a skin control draws with: the page's back buffer, its state
// pictures, the slider thumbs and the page's font. The page hands it to its
// controls; each control's kind draws its own parts with it.
#pragma once

#include "skin/skin_control.h"
#include "skin/state_picture.h"
#include "skin/tint_runs.h"

#include <QImage>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace varkel {

// The font of the back buffer's canvas.
struct SkinPageFont {
    QString name;  // empty: the application font's family
};

// The page pictures the looks of a control's states come from.
struct StateLooks {
    StatePicture* normal;
    StatePicture* over;
    StatePicture* down;
    StatePicture* disable;

    // The picture of the look `area` of `c` is in, and that of its attached
    // label, before falling back for missing pictures.
    StatePicture* of(const SkinControl& c, const SkinArea& area) const;
    StatePicture* ofLabel(const SkinControl& c) const;
    // The picture that shows that look: Normal for a missing Disable
    // picture; null when the picture is missing.
    StatePicture* shown(const SkinControl& c, const SkinArea& area) const;
};

class SkinCanvas {
public:
    SkinCanvas(QImage& buffer, StateLooks looks, StatePicture& mask, const std::array<QImage, 8>& thumbs,
               const std::array<PackedColour, 8>& thumbKeys, const SkinPageFont& font)
        : buffer(buffer), looks(looks), mask(mask), thumbs(thumbs), thumbKeys(thumbKeys), font_(font) {}

    QImage& buffer;
    // Buffer pixels to a page unit: 2 for a skin drawn for twice the
    // resolution. Controls keep their rectangles in page units.
    int scale = 1;
    const StateLooks looks;
    StatePicture& mask;
    const std::array<QImage, 8>& thumbs;
    const std::array<PackedColour, 8>& thumbKeys;
    // The mask's tint runs by area (left, top, width, height): the mask
    // never changes, so each area's runs are found once.
    std::map<std::array<int, 4>, TintRuns> maskRuns;

    // A page rectangle in buffer pixels, clipped to the buffer.
    QRect toPixels(const SkinRect& rect) const;
    // The page's size in its units.
    QSize pageSize() const { return buffer.size() / scale; }

    // Copies the control's look rectangle from `image`, row by row along its
    // slant.
    void drawLook(const SkinControl& c, StatePicture& image);
    // The caption of `owner` with its text settings and the given font
    // record; a number rectangle draws it centred there instead.
    void drawCaption(const SkinControl& owner, int fontIndex, std::optional<SkinRect> numberRect = std::nullopt);

private:
    const SkinPageFont& font_;
};

}  // namespace varkel
