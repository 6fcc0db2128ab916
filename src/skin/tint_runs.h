// The pixels a tint area colours, as runs along its rows, and the blend that
// colours them. A page with a mask finds an area's runs in the mask once
// (the mask never changes); without one they are found in the area's own
// look at each drawing. The live key colours tint every key ten times a
// second, so the blend works on whole runs rather than testing each pixel.
#pragma once

#include "skin/skin_image.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <span>
#include <vector>

namespace varkel {

struct TintRun {
    uint16_t row;     // from the area's top
    uint16_t left;    // from the area's left
    uint16_t length;  // in pixels
};
using TintRuns = std::vector<TintRun>;

// The runs of `area` (inside `image`, 24-bit) whose pixels are near black:
// no channel above `threshold`.
TintRuns NearBlackRuns(const QImage& image, const QRect& area, int threshold);

// The bytes of the pixels of `runs` placed at `origin` of `image` (24-bit),
// run after run: the untinted pixels that BlendRuns tints.
std::vector<uint8_t> RunPixels(const QImage& image, QPoint origin, std::span<const TintRun> runs);

// Tints the pixels of `runs` placed at `origin` of `image` (24-bit) with
// `colour` at weight `alpha` (0 to 255), from `untinted` (as RunPixels gave
// them) rather than from what the image shows, so that a new colour needs
// no new copy of the look: each channel c of `untinted` becomes
// (alpha * colour + (255 - alpha) * c) / 256, rounded down; weight 0 puts
// the untinted pixels back.
void BlendRuns(QImage& image, QPoint origin, std::span<const TintRun> runs, std::span<const uint8_t> untinted,
               PackedColour colour, int alpha);

}  // namespace varkel
