#include "skin/state_picture.h"

#include "profiles/fresh_pages.h"
#include "skin/skin_pixels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace varkel {
namespace {

// Copies `rect` of `src` (in src's own coordinates shifted by `srcOrigin`)
// to `dstOrigin` + the same offset in `dst`; the caller clips.
void CopyPixels(QImage& dst, QPoint dstAt, const QImage& src, QPoint srcAt, QSize size) {
    const size_t bytes = static_cast<size_t>(size.width()) * 3;
    for (int row = 0; row < size.height(); ++row) {
        std::memcpy(dst.scanLine(dstAt.y() + row) + 3 * dstAt.x(), src.constScanLine(srcAt.y() + row) + 3 * srcAt.x(),
                    bytes);
    }
}

// Feeds a whole decoded picture to a sink, band by band.
StatePicture::RowDecoder RowsOf(StatePicture::Decoder whole) {
    if (!whole) return {};
    return [whole = std::move(whole)](std::span<const RowBand> bands, RowSink& sink) {
        const QImage image = whole();
        if (image.isNull() || !sink.begin(image.width(), image.height())) return false;
        const RowBand all{0, image.height()};
        for (const RowBand& band : bands.empty() ? std::span<const RowBand>(&all, 1) : bands) {
            for (int y = std::max(band.top, 0); y < std::min(band.bottom, image.height()); ++y) {
                std::memcpy(sink.rowBuffer(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 3);
                sink.rowDone(y);
            }
        }
        return true;
    };
}

// The rows `region` lies in, top to bottom; a band of no rows for an empty
// region, so that only the picture's size is read.
std::vector<RowBand> BandsOf(const QRegion& region) {
    std::vector<RowBand> bands;
    for (const QRect& r : region) {
        if (!bands.empty() && r.top() <= bands.back().bottom)
            bands.back().bottom = std::max(bands.back().bottom, r.bottom() + 1);
        else
            bands.push_back({r.top(), r.bottom() + 1});
    }
    if (bands.empty()) bands.push_back({0, 0});
    return bands;
}

}  // namespace

// Copies each decoded row into the tiles it crosses. The rectangles of a
// region come in bands of equal top and bottom, top to bottom, so the tiles
// of a row are found from a moving start.
class StatePicture::TileSink : public RowSink {
public:
    TileSink(const QRegion& parts, QSize expected, std::vector<Tile>& tiles)
        : parts_(parts), expected_(expected), tiles_(tiles), first_(tiles.size()), next_(first_) {}

    bool begin(int width, int height) override {
        size_ = QSize(width, height);
        if (expected_.isValid() && size_ != expected_) return false;
        inside_ = parts_.intersected(QRect(QPoint(0, 0), size_));
        AddTiles(inside_, tiles_);
        rowBytes_ = static_cast<size_t>(width) * 3;
        scratch_.resize(rowBytes_ * kScratchRows);
        return true;
    }
    uint8_t* rowBuffer(int y) override { return scratch_.data() + static_cast<size_t>(y % kScratchRows) * rowBytes_; }
    void rowDone(int y) override {
        const uint8_t* row = rowBuffer(y);
        while (next_ < tiles_.size() && tiles_[next_].rect.bottom() < y) ++next_;
        for (size_t i = next_; i < tiles_.size() && tiles_[i].rect.top() <= y; ++i) {
            Tile& tile = tiles_[i];
            std::memcpy(tile.pixels.scanLine(y - tile.rect.top()), row + 3 * static_cast<size_t>(tile.rect.left()),
                        3 * static_cast<size_t>(tile.rect.width()));
        }
    }
    // A read that failed half way leaves no half-filled tiles.
    void dropTiles() { tiles_.resize(first_); }

    QSize size() const { return size_; }
    const QRegion& inside() const { return inside_; }

private:
    static constexpr int kScratchRows = 16;

    QRegion parts_;
    QSize expected_;
    std::vector<Tile>& tiles_;
    size_t first_;
    size_t next_;
    QSize size_;
    QRegion inside_;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> scratch_;
};

// New tiles for the rectangles of `parts`, appended to `tiles`. Their
// pixels share one block of memory, mapped in one go (see PrefaultPages):
// a page keeps a few hundred small parts, and filling each from fresh
// memory would cost a page fault every 4 KiB. The block is freed with the
// last of its tiles.
void StatePicture::AddTiles(const QRegion& parts, std::vector<Tile>& tiles) {
    auto strideOf = [](const QRect& r) { return (static_cast<qsizetype>(r.width()) * 3 + 3) & ~qsizetype{3}; };
    qsizetype total = 0;
    for (const QRect& r : parts) total += strideOf(r) * r.height();
    if (total == 0) return;
    using Block = std::shared_ptr<uint8_t[]>;
    const Block block = std::make_shared_for_overwrite<uint8_t[]>(static_cast<std::size_t>(total));
    PrefaultPages(block.get(), static_cast<std::size_t>(total));
    uint8_t* next = block.get();
    for (const QRect& r : parts) {
        const qsizetype stride = strideOf(r);
        // Each tile holds a reference to the block until it is destroyed.
        tiles.push_back({r, QImage(next, r.width(), r.height(), stride, QImage::Format_RGB888,
                                   [](void* owner) { delete static_cast<Block*>(owner); }, new Block(block))});
        next += stride * r.height();
    }
}

StatePicture::StatePicture(RowDecoder decoder, Parts parts) : decoder_(std::move(decoder)), parts_(std::move(parts)) {}

StatePicture::StatePicture(RowDecoder decoder, const QRegion& parts)
    : StatePicture(std::move(decoder), Parts([parts] { return parts; })) {}

StatePicture::StatePicture(Decoder decoder, Parts parts) : StatePicture(RowsOf(std::move(decoder)), std::move(parts)) {}

StatePicture::StatePicture(Decoder decoder, const QRegion& parts)
    : StatePicture(std::move(decoder), Parts([parts] { return parts; })) {}

StatePicture::StatePicture(const QImage& decoded, RowDecoder decoder, Parts parts)
    : decoder_(std::move(decoder)), parts_(std::move(parts)), decoded_(decoded) {}

StatePicture::StatePicture(const QImage& decoded, Decoder decoder, Parts parts)
    : StatePicture(decoded, RowsOf(std::move(decoder)), std::move(parts)) {}

StatePicture::StatePicture(const QImage& decoded, Decoder decoder, const QRegion& parts)
    : StatePicture(decoded, std::move(decoder), Parts([parts] { return parts; })) {}

void StatePicture::keepFrom(const QImage& whole, const QRegion& parts) {
    const QRegion inside = parts.intersected(QRect(QPoint(0, 0), size_));
    const size_t first = tiles_.size();
    AddTiles(inside, tiles_);
    for (size_t i = first; i < tiles_.size(); ++i) {
        Tile& tile = tiles_[i];
        CopyPixels(tile.pixels, {0, 0}, whole, tile.rect.topLeft(), tile.rect.size());
    }
    kept_ += inside;
}

bool StatePicture::readParts(const QRegion& parts, QSize expected) {
    if (!decoder_) return false;
    TileSink sink(parts, expected, tiles_);
    const std::vector<RowBand> bands = BandsOf(parts);
    if (!decoder_(bands, sink)) {
        sink.dropTiles();
        return false;
    }
    size_ = sink.size();
    kept_ += sink.inside();
    return true;
}

QRect StatePicture::toPixels(const QRect& units) const {
    return scale_ == 1 ? units : QRect(units.topLeft() * scale_, units.size() * scale_);
}

void StatePicture::resolve() {
    if (resolved_) return;
    resolved_ = true;
    QRegion parts = parts_ ? parts_() : QRegion();
    if (scale_ != 1) {
        QRegion pixels;
        for (const QRect& r : parts) pixels += toPixels(r);
        parts = pixels;
    }
    parts_ = nullptr;
    if (decoded_.isNull()) {
        readParts(parts, QSize());
    } else {
        const QImage whole = std::exchange(decoded_, QImage());
        size_ = whole.size();
        keepFrom(whole, parts);
    }
    for (const Paste& paste : std::exchange(pending_, {})) pasteNow(paste);
}

bool StatePicture::isNull() {
    resolve();
    return size_.isEmpty();
}

QSize StatePicture::size() {
    resolve();
    return size_ / scale_;
}

void StatePicture::cover(const QRect& rect) {
    if (rect.isEmpty()) return;
    const QRegion missing = QRegion(rect).subtracted(kept_);
    if (missing.isEmpty()) return;
    // A part no control holds (a slider's lit area, say): taken from the
    // file, and kept from now on; nothing when the file changed under the
    // page.
    readParts(missing, size_);
}

void StatePicture::copyRect(QImage& dst, const SkinRect& rect) {
    if (isNull() || dst.isNull()) return;
    const QRect wanted = toPixels(ToQRect(rect)).intersected(QRect(QPoint(0, 0), size_)).intersected(dst.rect());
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
    const QRect wanted = toPixels(rect).intersected(QRect(QPoint(0, 0), size_));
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
    if (src.isNull()) return;
    composedValid_ = false;
    const Paste request{rect, src, srcX, srcY};
    // A page pastes its button pictures while it sets up; a picture it has
    // not drawn from yet (the hover look, say) is not read for them.
    if (!resolved_) pending_.push_back(request);
    else pasteNow(request);
}

void StatePicture::pasteNow(const Paste& paste) {
    if (size_.isEmpty()) return;
    const QRect target = toPixels(ToQRect(paste.rect));
    const QImage& src = paste.src;
    const int srcX = paste.srcX * scale_;
    const int srcY = paste.srcY * scale_;
    // The columns and rows of `target` whose source pixel lies inside `src`.
    const QRect fromSource = QRect(target.left() - srcX, target.top() - srcY, src.width(), src.height());
    const QRect wanted = target.intersected(fromSource).intersected(QRect(QPoint(0, 0), size_));
    if (wanted.isEmpty()) return;
    // Every pixel of `wanted` is overwritten: the parts not kept yet get
    // tiles of their own without being read from the file.
    const QRegion missing = QRegion(wanted).subtracted(kept_);
    AddTiles(missing, tiles_);
    kept_ += missing;
    const QPoint shift(srcX - target.left(), srcY - target.top());
    for (Tile& tile : tiles_) {
        const QRect common = tile.rect.intersected(wanted);
        if (common.isEmpty()) continue;
        CopyPixels(tile.pixels, common.topLeft() - tile.rect.topLeft(), src, common.topLeft() + shift, common.size());
    }
}

const QImage& StatePicture::whole() {
    if (composedValid_) return composed_;
    composedValid_ = true;
    composed_ = QImage();
    if (isNull()) return composed_;
    PageImageSink sink;
    if (decoder_ && decoder_({}, sink) && sink.image.size() == size_) {
        composed_ = std::move(sink.image);
    } else {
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
