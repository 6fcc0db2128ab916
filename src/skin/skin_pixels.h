// Pixel helpers for the 24-bit images of a skin page (QImage::Format_RGB888).
#pragma once

#include "profiles/fresh_pages.h"
#include "skin/skin_image.h"
#include "skin/skin_rect.h"

#include <QImage>

#include <cstdint>

namespace varkel {

inline QRect ToQRect(const SkinRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// A copy of a decoded image in the page's pixel format.
QImage ToPageImage(const SkinImage& image);

// Takes every row of a picture straight into an image of the page format.
class PageImageSink : public RowSink {
public:
    bool begin(int width, int height) override {
        image = QImage(width, height, QImage::Format_RGB888);
        if (image.isNull()) return false;
        PrefaultPages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
        return true;
    }
    uint8_t* rowBuffer(int y) override { return image.bits() + static_cast<qsizetype>(y) * image.bytesPerLine(); }

    QImage image;
};

inline const uint8_t* PixelAt(const QImage& image, int x, int y) {
    return image.constBits() + static_cast<qsizetype>(y) * image.bytesPerLine() + 3 * x;
}
inline uint8_t* PixelAt(QImage& image, int x, int y) {
    return image.bits() + static_cast<qsizetype>(y) * image.bytesPerLine() + 3 * x;
}
inline PackedColour PackedPixel(const QImage& image, int x, int y) {
    const uint8_t* p = PixelAt(image, x, y);
    return PackColour(p[0], p[1], p[2]);
}

// Copies columns [left, right) of row y from `src` to the same place of
// `dst`, clipped to both images.
void CopyRow(QImage& dst, const QImage& src, int y, int left, int right);
// Copies `rect` from `src` to the same place of `dst`, clipped to both.
void CopyRect(QImage& dst, const QImage& src, const SkinRect& rect);
// Copies the block of `rect`'s size at (srcX, srcY) of `src` to `rect` of `dst`.
void CopyBlock(QImage& dst, const SkinRect& rect, const QImage& src, int srcX, int srcY);

// trunc(value * ratio + 0.5) with the ratio rounded to single precision, as
// the slant and slider arithmetic of the skin format counts.
inline int ScaledRound(int value, int numerator, int denominator) {
    const float ratio = static_cast<float>(numerator) / static_cast<float>(denominator);
    return static_cast<int>(static_cast<double>(value) * static_cast<double>(ratio) + 0.5);
}

}  // namespace varkel
