/*
 * Draws the skin's pictures that are made apart from whole pages, together with the tray icons,
 * and writes them into a given folder. The Write functions at the end loop over states and sizes,
 * have a helper above paint each picture, and pass it to Save, or for the icons to IcoFile. Skin
 * pictures are painted in page units through a scaled painter, so one set of coordinates serves
 * both sizes. Each Write function stops at the first failure with the path in error, and files
 * written before that stay in the folder.
 */
#include "extra_images.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtEndian>

#include "pages.h"
#include "skin_page.h"
#include "style.h"

namespace varkel::skinart {
namespace {

using namespace colour;

// Thumb pixels of this colour are see-through: the engine takes the key
// colour from an edge pixel, which the one-pixel clear border guarantees.
const QColor kThumbKey(0xff, 0x00, 0xff);

// Touches error on failure alone, so callers can pass the same string through a whole run.
bool Save(const QImage& image, const QDir& folder, const QString& name, QString& error) {
    if (SaveSkinImage(image, folder.filePath(name))) return true;
    error = QStringLiteral("cannot write ") + folder.filePath(name);
    return false;
}

// Each of these images is also drawn at twice the size, for screens of
// twice the resolution, and saved beside the first (DoubleSizeName).
constexpr int kScales[] = {1, 2};

QString NameAt(const QString& name, int scale) { return scale == 1 ? name : DoubleSizeName(name); }

// A pointer thumb for a horizontal track, tip upwards, 18 x 26 page units.
QImage ThumbPointingUp(bool enabled, int scale) {
    // Twice the size gives 36 x 52 pixels, while the painter's scale keeps the coordinates below
    // in the 18 x 26 units. The transparent ground lets the alpha tell later which pixels the
    // shape covers.
    QImage art(QSize(18, 26) * scale, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.moveTo(9, 1.5);
    shape.lineTo(16, 8.5);
    shape.lineTo(16, 22.5);
    shape.quadTo(16, 24.5, 14, 24.5);
    shape.lineTo(4, 24.5);
    shape.quadTo(2, 24.5, 2, 22.5);
    shape.lineTo(2, 8.5);
    shape.closeSubpath();
    QLinearGradient g(0, 0, 18, 0);
    if (enabled) {
        g.setColorAt(0, QColor(0xd9, 0xdc, 0xe0));
        g.setColorAt(0.5, QColor(0xb4, 0xb8, 0xbe));
        g.setColorAt(1, QColor(0x80, 0x85, 0x8c));
    } else {
        g.setColorAt(0, QColor(0x4e, 0x52, 0x58));
        g.setColorAt(1, QColor(0x38, 0x3b, 0x40));
    }
    p.setPen(QPen(QColor(0x08, 0x08, 0x09), 1));
    p.setBrush(g);
    p.drawPath(shape);
    // Grip: three amber lines on an enabled thumb.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor grip = enabled ? kAccentDeep : QColor(0x2c, 0x2f, 0x33);
    for (int i = 0; i < 3; ++i) p.fillRect(QRect(5, 13 + i * 3, 8, 1), grip);
    p.end();

    // Flatten onto the key colour: mostly covered pixels are composed over
    // the dark groove colour so no magenta fringe remains.
    QImage out(art.size(), QImage::Format_RGB32);
    // A colour key is either hit or missed, so the soft edges must be decided here: alpha below
    // 110 becomes exactly the key colour, the rest becomes opaque.
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            const QColor c = QColor::fromRgba(art.pixel(x, y));
            if (c.alpha() < 110) {
                out.setPixelColor(x, y, kThumbKey);
            } else {
                const double a = c.alphaF();
                // Mixes by coverage and rounds to nearest. A red of 180 at alpha 128 over 0x10
                // gives 180 * 0.502 + 16 * 0.498 = 98.3, stored as 98.
                auto blend = [a](int fg, int bg) { return int(fg * a + bg * (1 - a) + 0.5); };
                out.setPixelColor(x, y, QColor(blend(c.red(), 0x10), blend(c.green(), 0x10), blend(c.blue(), 0x11)));
            }
        }
    }
    return out;
}

// Renders the backlight page's colour area with one set of cells.
QImage ColourArea(const SkinPage& page, bool twoColour, State state, int scale) {
    // The whole page is painted and the area cut out at the end, so the cells keep their page
    // coordinates and the background lines up with the page picture.
    QImage image(page.size() * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.scale(scale, scale);
    if (page.background) page.background(p);
    for (const Control& c : page.controls()) {
        if (c.look != Look::Swatch) continue;
        // True when the name starts with this prefix. Cells of the other set are skipped, leaving
        // bare background in their place.
        const bool isTwoColourCell = c.name.rfind("Basic Color A", 0) == 0;
        if (isTwoColourCell == twoColour) DrawControl(p, c, state);
    }
    p.end();
    // The copy works in image pixels, so the rectangle's corner and size must both be multiplied
    // by the scale.
    return image.copy(QRect(kColourChangeRect.topLeft() * scale, kColourChangeRect.size() * scale));
}

QImage RecordButton(Glyph glyph, State state, int scale) {
    QImage image(kStartRecordRect.size() * scale, QImage::Format_RGB32);
    image.fill(QColor(0x1f, 0x22, 0x26));
    QPainter p(&image);
    p.scale(scale, scale);
    Control c;
    // The button is moved to the origin because the image holds nothing but the button; the
    // rectangle's place on the page does not matter here.
    c.rect = QRect(QPoint(0, 0), kStartRecordRect.size());
    c.look = Look::Button;
    c.glyph = glyph;
    DrawControl(p, c, state);
    // A recording shows a red ring around the stop mark.
    if (glyph == Glyph::Stop) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0xe0, 0x3e, 0x32), 1.6));
        p.setBrush(Qt::NoBrush);
        // Centred at x = 17 with radius 10, the ring spans 7 to 27 in page units. It is drawn over
        // the button, so it must follow DrawControl.
        p.drawEllipse(QPointF(17, c.rect.center().y() + 0.5), 10, 10);
    }
    p.end();
    // The picture is a plain JPEG: composite onto the card colour first.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(QColor(0x1f, 0x22, 0x26));
    QPainter q(&out);
    q.drawImage(0, 0, image);
    return out;
}

QImage TrayArt(int side, bool plugged) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The shape is designed on a 32-unit grid. At side 16 the factor is 0.5, so the V runs from
    // (4, 4.5) through (8, 11.5) to (12, 4.5), while the outline is held at one pixel.
    const qreal s = side / 32.0;
    QLinearGradient body(0, 0, 0, side);
    body.setColorAt(0, QColor(0x33, 0x37, 0x3d));
    body.setColorAt(1, QColor(0x16, 0x18, 0x1b));
    p.setPen(QPen(QColor(0x05, 0x05, 0x06), std::max(1.0, s)));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1, 1, side - 2, side - 2), 7 * s, 7 * s);
    const QColor accent = plugged ? kAccent : QColor(0x7d, 0x82, 0x8a);
    QPainterPath v;
    v.moveTo(8 * s, 9 * s);
    v.lineTo(16 * s, 23 * s);
    v.lineTo(24 * s, 9 * s);
    p.setPen(QPen(accent, 4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
    // The unplugged icon differs by more than its grey V: the red stroke is painted last so that
    // it crosses over it.
    if (!plugged) {
        p.setPen(QPen(QColor(0xe0, 0x3e, 0x32), 3.2 * s, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6 * s, 26 * s), QPointF(26 * s, 6 * s));
    }
    return image;
}

// An .ico file of 32-bit DIB images, largest first.
QByteArray IcoFile(const QList<QImage>& images) {
    QByteArray header, data;
    // Icon files are little-endian, so the low byte goes first: 0x0128 is stored as 28 01.
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    u16(header, 0);
    u16(header, 1);
    u16(header, quint16(images.size()));
    // Image data starts after the 6-byte header and one 16-byte directory entry per image: with
    // five images, at 6 + 80 = 86.
    const quint32 firstOffset = 6 + 16 * quint32(images.size());
    for (const QImage& source : images) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        // The mask has one bit per pixel, and its rows are padded to whole 32-bit words: a width
        // of 48 gives 79 / 32 = 2 words, 8 bytes.
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray entry;
        u32(entry, 40);
        u32(entry, quint32(w));
        // The height in an icon's bitmap header counts the colour rows and the mask rows together,
        // hence twice the real height.
        u32(entry, quint32(h * 2));
        u16(entry, 1);
        u16(entry, 32);
        u32(entry, 0);
        u32(entry, quint32(w * h * 4 + maskStride * h));
        for (int i = 0; i < 4; ++i) u32(entry, 0);
        // Bitmap rows are stored bottom-up, and each pixel as blue, green, red, alpha. The mask
        // below has to run in the same row order.
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                entry.append(char(qBlue(row[x]))).append(char(qGreen(row[x])));
                entry.append(char(qRed(row[x]))).append(char(qAlpha(row[x])));
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray maskRow(maskStride, '\0');
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(row[x]) == 0) maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
            entry.append(maskRow);
        }
        // Width and height have one byte each, and the format writes 256 as 0.
        header.append(char(w >= 256 ? 0 : w)).append(char(h >= 256 ? 0 : h));
        header.append('\0').append('\0');
        u16(header, 1);
        u16(header, 32);
        u32(header, quint32(entry.size()));
        // Must be taken before this image is appended, while data's size is still its start. A
        // first image of side 64 takes 40 + 16384 + 512 = 16936 bytes, so the second starts at 86
        // + 16936 = 17022.
        u32(header, firstOffset + quint32(data.size()));
        data.append(entry);
    }
    return header + data;
}

}  // namespace

bool WriteThumbs(const QDir& folder, QString& error) {
    const char* names[] = {"up", "down", "left", "right"};
    // Rotations of the upward thumb for each direction.
    const int degrees[] = {0, 180, 270, 90};
    for (int scale : kScales) {
        for (int d = 0; d < 4; ++d) {
            for (bool enabled : {true, false}) {
                // Right angles just move pixels, so the exact key colour survives; a slanted turn
                // would blend it into the edges. The left and right thumbs come out 26 x 18. The
                // degrees match the names by index.
                const QImage thumb = ThumbPointingUp(enabled, scale).transformed(QTransform().rotate(degrees[d]));
                const QString name = QStringLiteral("scroll_arrow_%1%2.bmp")
                                         .arg(QLatin1String(names[d]), enabled ? QString() : QStringLiteral("_dis"));
                if (!Save(thumb, folder, NameAt(name, scale), error)) return false;
            }
        }
    }
    return true;
}

bool WriteColourAreaImages(const QDir& folder, QString& error) {
    // Built once and reused for both scales, since ColourArea reads the page without changing it.
    const SkinPage page = BuildBacklightPage();
    const struct {
        const char* suffix;
        State state;
    } states[] = {{"normal", State::Normal}, {"over", State::Over}, {"down", State::Down},
                  {"disable", State::Disable}};
    for (int scale : kScales) {
        for (const auto& s : states) {
            if (!Save(ColourArea(page, false, s.state, scale), folder,
                      NameAt(QStringLiteral("Backlight_color_%1.bmp").arg(QLatin1String(s.suffix)), scale), error))
                return false;
            // The two-colour set has no disabled picture: the program uses Normal.
            if (s.state != State::Disable &&
                !Save(ColourArea(page, true, s.state, scale), folder,
                      NameAt(QStringLiteral("Backlight_1_color1_%1.bmp").arg(QLatin1String(s.suffix)), scale), error))
                return false;
        }
    }
    return true;
}

bool WriteRecordButtonImages(const QDir& folder, QString& error) {
    const struct {
        const char* suffix;
        State state;
    } states[] = {{"normal", State::Normal}, {"over", State::Over}, {"down", State::Down}};
    for (int scale : kScales) {
        for (const auto& s : states) {
            if (!Save(RecordButton(Glyph::Record, s.state, scale), folder,
                      NameAt(QStringLiteral("start_record_%1.jpg").arg(QLatin1String(s.suffix)), scale), error) ||
                !Save(RecordButton(Glyph::Stop, s.state, scale), folder,
                      NameAt(QStringLiteral("stop_record_%1.jpg").arg(QLatin1String(s.suffix)), scale), error))
                return false;
        }
    }
    return true;
}

bool WriteTrayIcons(const QDir& folder, QString& error) {
    for (bool plugged : {true, false}) {
        QList<QImage> sizes;
        // Each side is drawn afresh instead of shrunk from the largest, which keeps the minimum
        // outline width at the small sizes.
        for (int side : {64, 48, 32, 24, 16}) sizes.append(TrayArt(side, plugged));
        const QString path = folder.filePath(plugged ? QStringLiteral("Icon.ico") : QStringLiteral("IconUnplug.ico"));
        QFile file(path);
        // The file is opened first, so the icon is not built when the path cannot be opened; a
        // negative count from write means failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(IcoFile(sizes)) < 0) {
            error = QStringLiteral("cannot write ") + path;
            return false;
        }
    }
    return true;
}

}  // namespace varkel::skinart
