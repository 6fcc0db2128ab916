/*
 * Copies 24-bit pixels between images, and from a decoded picture into the page's format. CopyRect
 * hands its rows to CopyRow; CopyBlock clips for itself because its source and target positions
 * can differ. Parts outside either image are skipped.
 */
#include "skin/skin_pixels.h"

#include <algorithm>
#include <cstring>

namespace varkel {

QImage ToPageImage(const SkinImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB888);
    // Qt returns a null image when the size is invalid or memory runs out; the caller gets it as
    // it is.
    if (out.isNull()) return out;
    // Row by row, since QImage pads each row to four bytes: a width of 5 has 15 bytes of pixels in
    // a row of 16.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.row(y), static_cast<size_t>(image.width) * 3);
    return out;
}

void CopyRow(QImage& dst, const QImage& src, int y, int left, int right) {
    if (y < 0 || y >= dst.height() || y >= src.height()) return;
    left = std::max(left, 0);
    right = std::min({right, dst.width(), src.width()});
    if (right <= left) return;
    std::memcpy(PixelAt(dst, left, y), PixelAt(src, left, y), static_cast<size_t>(right - left) * 3);
}

void CopyRect(QImage& dst, const QImage& src, const SkinRect& rect) {
    const int top = std::max(rect.top, 0);
    const int bottom = std::min({rect.bottom, dst.height(), src.height()});
    for (int y = top; y < bottom; ++y) CopyRow(dst, src, y, rect.left, rect.right);
}

void CopyBlock(QImage& dst, const SkinRect& rect, const QImage& src, int srcX, int srcY) {
    for (int dy = 0; dy < rect.height(); ++dy) {
        const int ty = rect.top + dy;
        const int sy = srcY + dy;
        if (ty < 0 || ty >= dst.height() || sy < 0 || sy >= src.height()) continue;
        // Clip the column range so both the source and the target stay inside.
        int from = 0;
        int to = rect.width();
        // With rect.left -3 and srcX 0 the copy starts at column 3, the first one inside the
        // target.
        from = std::max({from, -rect.left, -srcX});
        to = std::min({to, dst.width() - rect.left, src.width() - srcX});
        if (to <= from) continue;
        std::memcpy(PixelAt(dst, rect.left + from, ty), PixelAt(src, srcX + from, sy),
                    static_cast<size_t>(to - from) * 3);
    }
}

}  // namespace varkel
