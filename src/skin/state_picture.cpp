#include "skin/state_picture.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace varkel {
namespace {

QRect ToQRect(const SkinRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// Copies `rect` of `src` (in src's own coordinates shifted by `srcOrigin`)
// to `dstOrigin` + the same offset in `dst`; the caller clips.
void CopyPixels(QImage& dst, QPoint dstAt, const QImage& src, QPoint srcAt, QSize size) {
    const size_t bytes = static_cast<size_t>(size.width()) * 3;
    for (int row = 0; row < size.height(); ++row) {
        std::memcpy(dst.scanLine(dstAt.y() + row) + 3 * dstAt.x(), src.constScanLine(srcAt.y() + row) + 3 * srcAt.x(),
                    bytes);
    }
}

}  // namespace

StatePicture::StatePicture(Decoder decoder, Parts parts) : decoder_(std::move(decoder)), parts_(std::move(parts)) {}

StatePicture::StatePicture(Decoder decoder, const QRegion& parts)
    : StatePicture(std::move(decoder), Parts([parts] { return parts; })) {}

StatePicture::StatePicture(const QImage& decoded, Decoder decoder, Parts parts)
    : decoder_(std::move(decoder)), parts_(std::move(parts)), decoded_(decoded) {}

StatePicture::StatePicture(const QImage& decoded, Decoder decoder, const QRegion& parts)
    : StatePicture(decoded, std::move(decoder), Parts([parts] { return parts; })) {}

void StatePicture::keepFrom(const QImage& whole, const QRegion& parts) {
    const QRegion inside = parts.intersected(QRect(QPoint(0, 0), size_));
    for (const QRect& r : inside) tiles_.push_back({r, whole.copy(r)});
    kept_ += inside;
}

void StatePicture::prefetch() {
    if (resolved_ || pending_.valid() || !decoded_.isNull() || !decoder_) return;
    pending_ = std::async(std::launch::async, decoder_);
}

void StatePicture::resolve() {
    if (resolved_) return;
    resolved_ = true;
    QImage whole;
    if (!decoded_.isNull()) whole = std::exchange(decoded_, QImage());
    else if (pending_.valid()) whole = pending_.get();
    else if (decoder_) whole = decoder_();
    if (whole.isNull()) return;
    size_ = whole.size();
    keepFrom(whole, parts_ ? parts_() : QRegion());
    parts_ = nullptr;
}

bool StatePicture::isNull() {
    resolve();
    return size_.isEmpty();
}

QSize StatePicture::size() {
    resolve();
    return size_;
}

void StatePicture::cover(const QRect& rect) {
    if (rect.isEmpty()) return;
    const QRegion missing = QRegion(rect).subtracted(kept_);
    if (missing.isEmpty()) return;
    // A part no control holds (a slider's lit area, say): taken from the
    // file, and kept from now on.
    const QImage whole = decoder_ ? decoder_() : QImage();
    if (whole.size() != size_) return;  // the file changed under the page
    keepFrom(whole, missing);
}

void StatePicture::copyRect(QImage& dst, const SkinRect& rect) {
    if (isNull() || dst.isNull()) return;
    const QRect wanted = ToQRect(rect).intersected(QRect(QPoint(0, 0), size_)).intersected(dst.rect());
    if (wanted.isEmpty()) return;
    cover(wanted);
    for (const Tile& tile : tiles_) {
        const QRect common = tile.rect.intersected(wanted);
        if (common.isEmpty()) continue;
        CopyPixels(dst, common.topLeft(), tile.pixels, common.topLeft() - tile.rect.topLeft(), common.size());
    }
}

QImage StatePicture::part(const QRect& rect) {
    if (isNull()) return {};
    const QRect wanted = rect.intersected(QRect(QPoint(0, 0), size_));
    if (wanted.isEmpty()) return {};
    cover(wanted);
    QImage out(wanted.size(), QImage::Format_RGB888);
    for (const Tile& tile : tiles_) {
        const QRect common = tile.rect.intersected(wanted);
        if (common.isEmpty()) continue;
        CopyPixels(out, common.topLeft() - wanted.topLeft(), tile.pixels, common.topLeft() - tile.rect.topLeft(),
                   common.size());
    }
    return out;
}

std::optional<PackedColour> StatePicture::pixel(int x, int y) {
    const QImage one = part(QRect(x, y, 1, 1));
    if (one.isNull()) return std::nullopt;
    const uint8_t* p = one.constScanLine(0);
    return PackColour(p[0], p[1], p[2]);
}

void StatePicture::paste(const SkinRect& rect, const QImage& src, int srcX, int srcY) {
    if (isNull() || src.isNull()) return;
    const QRect target = ToQRect(rect);
    // The columns and rows of `target` whose source pixel lies inside `src`.
    const QRect fromSource = QRect(target.left() - srcX, target.top() - srcY, src.width(), src.height());
    const QRect wanted = target.intersected(fromSource).intersected(QRect(QPoint(0, 0), size_));
    if (wanted.isEmpty()) return;
    cover(wanted);
    const QPoint shift(srcX - target.left(), srcY - target.top());
    for (Tile& tile : tiles_) {
        const QRect common = tile.rect.intersected(wanted);
        if (common.isEmpty()) continue;
        CopyPixels(tile.pixels, common.topLeft() - tile.rect.topLeft(), src, common.topLeft() + shift, common.size());
    }
    composedValid_ = false;
}

const QImage& StatePicture::whole() {
    if (composedValid_) return composed_;
    composedValid_ = true;
    composed_ = QImage();
    if (isNull()) return composed_;
    composed_ = decoder_ ? decoder_() : QImage();
    if (composed_.size() != size_) {
        composed_ = QImage(size_, QImage::Format_RGB888);
        composed_.fill(Qt::black);
    }
    for (const Tile& tile : tiles_) CopyPixels(composed_, tile.rect.topLeft(), tile.pixels, {0, 0}, tile.rect.size());
    return composed_;
}

qsizetype StatePicture::keptBytes() const {
    qsizetype bytes = 0;
    for (const Tile& tile : tiles_) bytes += tile.pixels.sizeInBytes();
    return bytes;
}

}  // namespace varkel
