// The two kinds that show a colour: colour cells and tint areas.
#include "skin/skin_canvas.h"
#include "skin/skin_kinds.h"
#include "skin/skin_pixels.h"

namespace varkel {

void ColourCell::draw(SkinCanvas& canvas) {
    SkinControl::draw(canvas);
    QImage& buffer = canvas.buffer;
    const QRect r = canvas.toPixels(main.rect);
    const uint8_t fill[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    // One row pointer a row: taking each pixel's address through the image
    // checks for sharing every time.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint8_t* p = buffer.scanLine(y) + 3 * r.left();
        for (int x = r.left(); x <= r.right(); ++x, p += 3) {
            if (tintWhite && !(p[0] >= 230 && p[1] >= 230 && p[2] >= 230)) continue;
            std::copy_n(fill, 3, p);
        }
    }
}

void TintArea::draw(SkinCanvas& canvas) {
    SkinControl::draw(canvas);
    keptArea_ = QRect();
    QImage& buffer = canvas.buffer;
    const QSize page = canvas.pageSize();
    const SkinRect r = Intersected(main.rect, {0, 0, page.width(), page.height()});
    // The blend divides by 256, so weight 0 would still darken every
    // tinted pixel by one step; no weight means no tint.
    if (std::clamp(alpha, 0, 255) == 0 || r.isEmpty()) return;
    const QRect pixels = canvas.toPixels(r);
    keptRuns_ = RunsOf(canvas, ToQRect(r), pixels);
    untinted_ = RunPixels(buffer, pixels.topLeft(), keptRuns_);
    keptArea_ = ToQRect(r);
    keptPixels_ = pixels;
    drawColour(canvas);
}

TintRuns TintArea::RunsOf(SkinCanvas& canvas, const QRect& area, const QRect& pixels) const {
    // The mask marks where to tint when it covers the page; otherwise the
    // control's own dark pixels are tinted.
    const QSize maskSize = canvas.mask.size();
    const QSize page = canvas.pageSize();
    const bool useMask = !maskSize.isEmpty() && maskSize.width() >= page.width() && maskSize.height() >= page.height();
    if (!useMask) return NearBlackRuns(canvas.buffer, pixels, 50);
    auto found = canvas.maskRuns.find({area.left(), area.top(), area.width(), area.height()});
    if (found == canvas.maskRuns.end()) {
        const QImage maskPart = canvas.mask.part(area);
        TintRuns runs = maskPart.size() == pixels.size() ? NearBlackRuns(maskPart, maskPart.rect(), 10) : TintRuns();
        found = canvas.maskRuns.emplace(std::array{area.left(), area.top(), area.width(), area.height()}, std::move(runs))
                    .first;
    }
    return found->second;
}

bool TintArea::drawColour(SkinCanvas& canvas) {
    if (keptArea_.isEmpty()) return false;
    BlendRuns(canvas.buffer, keptPixels_.topLeft(), keptRuns_, untinted_, colour, std::clamp(alpha, 0, 255));
    return true;
}

void TintArea::drawnOver(const SkinRect& rect) {
    if (keptArea_.intersects(ToQRect(rect))) keptArea_ = QRect();
}

}  // namespace varkel
