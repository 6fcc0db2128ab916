// One picture of a skin page (its Normal, Over, Down or Disable look, or its
// mask) kept only where the page can show it: the page draws a picture
// nowhere but inside its controls' rectangles, so only those parts stay in
// memory, as tiles. The picture is read the first time the page needs it,
// and then only the rows its parts lie in, straight into the tiles: the
// whole picture is never held. A page that never shows a control hovered
// never reads its Over picture.
//
// Reading outside the kept parts still gives the file's pixels: the missing
// part is decoded again and kept from then on. What a page draws is
// therefore pixel for pixel what it would draw from the whole picture.
//
// A picture drawn for twice the resolution holds two pixels a page unit
// each way: it is asked in page units like any other, and gives its own
// pixels.
#pragma once

#include "skin/skin_image.h"
#include "skin/skin_rect.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace varkel {

class StatePicture {
public:
    // Reads the rows of `bands` (every row when empty) of the picture into
    // `sink`; false when the file gives no picture.
    using RowDecoder = std::function<bool(std::span<const RowBand> bands, RowSink& sink)>;
    // Decodes the whole picture in the page's format; a null image when the
    // file gives none.
    using Decoder = std::function<QImage()>;

    // The parts of the page to keep, asked when the picture is first used:
    // by then the page knows which controls it shows.
    using Parts = std::function<QRegion()>;

    // No picture at all.
    StatePicture() = default;
    // A picture read on first use: only the rows of its parts are decoded,
    // straight into the kept parts.
    StatePicture(RowDecoder decoder, Parts parts);
    StatePicture(RowDecoder decoder, const QRegion& parts);
    // The same from a decoder of whole pictures.
    StatePicture(Decoder decoder, Parts parts);
    StatePicture(Decoder decoder, const QRegion& parts);
    // A picture decoded already: held whole until first use, then only its
    // parts; `decoder` brings back any other part when it is asked for.
    StatePicture(const QImage& decoded, RowDecoder decoder, Parts parts);
    StatePicture(const QImage& decoded, Decoder decoder, Parts parts);
    StatePicture(const QImage& decoded, Decoder decoder, const QRegion& parts);

    // Pixels to a page unit (1 or 2); set before the picture is first used.
    void setScale(int scale) { scale_ = scale; }
    int scale() const { return scale_; }

    // Whether the file gave no picture (decodes it on first call).
    bool isNull();
    // In page units.
    QSize size();

    // Rectangles, points and sizes below are in page units; images are in
    // the picture's own pixels (`dst` at the picture's scale).
    // Copies `rect` of the picture to the same place of `dst`, clipped to both.
    void copyRect(QImage& dst, const SkinRect& rect);
    // Copies columns [left, right) of row y to the same place of `dst`.
    void copyRow(QImage& dst, int y, int left, int right) { copyRect(dst, {left, y, right, y + 1}); }
    // The pixels of `rect` (clipped to the picture) as an image of their own.
    QImage part(const QRect& rect);
    // The pixel at (x, y) (its top-left one, at twice the resolution), or
    // nothing outside the picture.
    std::optional<PackedColour> pixel(int x, int y);
    // Pastes the block of `rect`'s size at (srcX, srcY) of `src` (an image
    // at the picture's scale) into `rect`
    // of the picture, clipped so that both stay inside. A picture not read
    // yet takes the paste when it is read (the file may give no picture);
    // pixels the paste covers are never read from the file.
    void paste(const SkinRect& rect, const QImage& src, int srcX, int srcY);

    // The whole picture with every paste, in its own pixels, put together
    // on demand (for tools and checks; the page itself never needs it).
    const QImage& whole();

    // Bytes of pixels kept.
    qsizetype keptBytes() const;

private:
    struct Tile {
        QRect rect;
        QImage pixels;
    };

    class TileSink;

    static void AddTiles(const QRegion& parts, std::vector<Tile>& tiles);

    struct Paste {
        SkinRect rect;
        QImage src;
        int srcX;
        int srcY;
    };

    QRect toPixels(const QRect& units) const;
    void resolve();
    void pasteNow(const Paste& paste);
    void keepFrom(const QImage& whole, const QRegion& parts);
    // Reads `parts` from the file into new tiles; false when the file gives
    // no picture or one of another size than `expected` (when valid).
    bool readParts(const QRegion& parts, QSize expected);
    // Makes sure the tiles cover `rect` (already clipped to the picture).
    void cover(const QRect& rect);

    RowDecoder decoder_;
    Parts parts_;
    QImage decoded_;  // given decoded, until first use
    bool resolved_ = false;
    int scale_ = 1;
    QSize size_;  // in pixels
    QRegion kept_;
    std::vector<Tile> tiles_;
    std::vector<Paste> pending_;  // pastes made before the picture was read
    QImage composed_;
    bool composedValid_ = false;
};

}  // namespace varkel
