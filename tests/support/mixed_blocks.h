// Sharpness of a captured picture.
#pragma once

#include <QImage>

namespace varkel::testing {

// How many of the 2x2 blocks of `image` (from its top-left pixel) hold more
// than one colour: a picture doubled from one of half the size has none.
inline int MixedBlocks(const QImage& image) {
    int mixed = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            mixed += p != image.pixel(x + 1, y) || p != image.pixel(x, y + 1) || p != image.pixel(x + 1, y + 1);
        }
    }
    return mixed;
}

}  // namespace varkel::testing
