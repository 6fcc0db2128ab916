/*
 * Paints the controls of a skin page, each in one of four states, along with the cards, wells,
 * rules and glyphs around them. DrawControl is the way in for controls: it saves the painter,
 * turns antialiasing on, picks a helper by the control's look and restores the painter at the end.
 * The file-local helpers therefore change pens, brushes and hints freely and must not be used
 * without such a wrapper. DrawCard, DrawWell, DrawHeadingRule and DrawGlyph save and restore for
 * themselves, so they can be called on their own or from inside a helper.
 */
#include "looks.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "style.h"

namespace varkel::skinart {

// Sizes are in pixels, not points, so text keeps its size whatever resolution the paint device
// reports. Qt substitutes another family when DejaVu Sans is not installed, which changes text
// widths. Letter spacing is in pixels too, and 0 leaves the font's own spacing.
QFont ArtFont(int pixelSize, bool bold, double letterSpacing) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

namespace {

using namespace colour;

// Moves each channel linearly from a at t = 0 to b at t = 1, so 0.45 goes 45 percent of the way.
// Alpha is not carried over and the result is opaque. Keep t between 0 and 1, or a channel can
// leave the range fromRgbF expects.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Normal falls to the default branch, as would a state added later.
QColor GlyphColour(State s) {
    switch (s) {
        case State::Over: return kGlyphOver;
        case State::Down: return kAccent;
        case State::Disable: return kGlyphDisabled;
        default: return kGlyph;
    }
}

// With d = 0.5 the outline runs through the centres of the outermost pixels, so a one-pixel pen
// stays sharp and inside the rectangle. A rectangle 20 wide at 0 gives edges at 0.5 and 19.5.
QRectF Inset(const QRect& r, qreal d) { return QRectF(r).adjusted(d, d, -d, -d); }

// A raised face with a one-pixel light top edge; pressed faces are sunk.
void DrawFace(QPainter& p, const QRect& r, State s, qreal radius) {
    const QRectF box = Inset(r, 0.5);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    QColor edge;
    // Without a default branch, a new state would leave the edge colour invalid and the gradient
    // without stops, so it needs a case here.
    switch (s) {
        case State::Normal:
            g.setColorAt(0, kRaised);
            g.setColorAt(1, kRaisedLow);
            edge = QColor(0x35, 0x39, 0x40);
            break;
        case State::Over:
            g.setColorAt(0, QColor(0x39, 0x3d, 0x44));
            g.setColorAt(1, QColor(0x2b, 0x2e, 0x34));
            edge = Mix(QColor(0x35, 0x39, 0x40), kAccent, 0.45);
            break;
        case State::Down:
            g.setColorAt(0, QColor(0x17, 0x18, 0x1b));
            // The face stays dark for the first 70 percent and warms to amber only near the
            // bottom, like light coming up from below.
            g.setColorAt(0.7, QColor(0x1e, 0x1d, 0x1d));
            g.setColorAt(1, kAccentDark);
            edge = kAccentDeep;
            break;
        case State::Disable:
            g.setColorAt(0, QColor(0x1e, 0x21, 0x25));
            g.setColorAt(1, QColor(0x1b, 0x1d, 0x21));
            edge = QColor(0x27, 0x2a, 0x2f);
            break;
    }
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    p.drawRoundedRect(box, radius, radius);
    if (s == State::Normal || s == State::Over) {
        p.setPen(QPen(QColor(255, 255, 255, s == State::Over ? 34 : 22), 1));
        // The line starts and ends one radius in, because the corners curve away there and a
        // full-width line would stick out of the shape.
        p.drawLine(QPointF(box.left() + radius, box.top() + 1),
                   QPointF(box.right() - radius, box.top() + 1));
    }
    if (s == State::Down) {
        p.setPen(QPen(QColor(0, 0, 0, 90), 1));
        p.drawLine(QPointF(box.left() + radius, box.top() + 1),
                   QPointF(box.right() - radius, box.top() + 1));
    }
}

// Only the Down state glows. The halo reaches three radii from the centre and is not held to the
// control's rectangle: a chip's lamp of radius 4 has a halo 12 pixels in radius around a centre 16
// pixels from the left edge.
void DrawLamp(QPainter& p, QPointF centre, qreal radius, State s) {
    if (s == State::Down) {
        QRadialGradient glow(centre, radius * 3);
        glow.setColorAt(0, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 110));
        // Same colour with alpha 0, so the halo fades out without a visible rim.
        glow.setColorAt(1, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, radius * 3, radius * 3);
    }
    QColor fill = s == State::Down    ? kAccent
                  : s == State::Over  ? QColor(0x6e, 0x72, 0x78)
                  : s == State::Disable ? QColor(0x26, 0x29, 0x2d)
                                        : QColor(0x3c, 0x40, 0x46);
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

void DrawTabPart(QPainter& p, const QRect& r, State s, bool leftPart) {
    const qreal radius = 8;
    QPainterPath path;
    QRectF box = Inset(r, 0.5);
    // Round only the outer corners so the icon tile and the tab read as one.
    path.addRoundedRect(box, radius, radius);
    // The rounded box is joined with a plain rectangle over one half, which fills in that half's
    // two corners. The icon tile squares its right half and the tab its left.
    QPainterPath square;
    if (leftPart)
        square.addRect(QRectF(box.center().x(), box.top(), box.width() / 2, box.height()));
    else
        square.addRect(QRectF(box.left(), box.top(), box.width() / 2, box.height()));
    // A real union is needed: a painter path fills by the odd-even rule, so merely adding the
    // overlapping rectangle would punch a hole where the two cover each other.
    path = path.united(square);

    QLinearGradient g(box.topLeft(), box.bottomLeft());
    switch (s) {
        case State::Normal:
            g.setColorAt(0, QColor(0x1c, 0x1e, 0x22));
            g.setColorAt(1, QColor(0x19, 0x1b, 0x1e));
            break;
        case State::Over:
            g.setColorAt(0, QColor(0x27, 0x2a, 0x2f));
            g.setColorAt(1, QColor(0x21, 0x24, 0x28));
            break;
        case State::Down:
            g.setColorAt(0, QColor(0x26, 0x25, 0x24));
            g.setColorAt(1, QColor(0x33, 0x2a, 0x21));
            break;
        case State::Disable:
            g.setColorAt(0, QColor(0x19, 0x1b, 0x1e));
            g.setColorAt(1, QColor(0x19, 0x1b, 0x1e));
            break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
    // Bottom rule: grey at rest, amber when the page is shown.
    QColor rule = s == State::Down ? kAccent : s == State::Over ? QColor(0x5a, 0x50, 0x44)
                                                                : QColor(0x2c, 0x30, 0x35);
    // QRect::bottom() is the last row inside the rectangle, so starting at bottom - 2 covers
    // exactly the last three rows. The rule is painted after the shape and runs the full width,
    // square-ended.
    p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 3), rule);
    // The divider belongs to the tab, at its left edge where the icon tile joins, and stops 10
    // pixels short at top and bottom. It is drawn for one part only so the seam does not get two
    // lines.
    if (!leftPart) {
        p.fillRect(QRect(r.left(), r.top() + 10, 1, r.height() - 20), QColor(0x2c, 0x30, 0x35));
    }
}

// A pill-shaped track with the knob at the right for Down and at the left for the other states. A
// 44 by 24 control gives a track 41 by 21 with radius 10.5, a knob of radius 7.5, and knob centres
// at x = 12 and x = 32.
void DrawToggle(QPainter& p, const QRect& r, State s) {
    const QRectF track = Inset(r, 1.5);
    const qreal radius = track.height() / 2;
    QColor trackFill = s == State::Down ? QColor(0x5a, 0x40, 0x26) : kWell;
    QColor trackEdge = s == State::Down      ? kAccentDeep
                       : s == State::Over    ? Mix(kCardEdge, kAccent, 0.4)
                       : s == State::Disable ? QColor(0x24, 0x27, 0x2b)
                                             : QColor(0x33, 0x37, 0x3d);
    p.setPen(QPen(trackEdge, 1));
    p.setBrush(trackFill);
    p.drawRoundedRect(track, radius, radius);
    const qreal knobR = radius - 3;
    const QPointF centre = s == State::Down
                               ? QPointF(track.right() - radius, track.center().y())
                               : QPointF(track.left() + radius, track.center().y());
    // The highlight sits a third of the radius up and to the left. From there the far rim is about
    // 1.47 radii away, so a reach of 1.6 lets the shading run on across the whole knob.
    QRadialGradient knob(centre - QPointF(knobR / 3, knobR / 3), knobR * 1.6);
    if (s == State::Down) {
        knob.setColorAt(0, QColor(0xff, 0xe4, 0xc2));
        knob.setColorAt(1, kAccent);
    } else if (s == State::Disable) {
        knob.setColorAt(0, QColor(0x34, 0x37, 0x3c));
        knob.setColorAt(1, QColor(0x2a, 0x2d, 0x31));
    } else {
        knob.setColorAt(0, s == State::Over ? QColor(0xc8, 0xcb, 0xd0) : QColor(0x9a, 0x9e, 0xa4));
        knob.setColorAt(1, s == State::Over ? QColor(0x8c, 0x90, 0x96) : QColor(0x62, 0x66, 0x6c));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(centre, knobR, knobR);
}

// Normal and Disable show an empty ring, Over a grey dot and Down a lit lamp. The dot radius is
// the outer one less 5, so the shorter side must be more than 14 pixels; a side of 20 gives a ring
// of 8, a lamp of 3.5 and a dot of 3.
void DrawRadio(QPainter& p, const QRect& r, State s) {
    const QPointF c = QRectF(r).center();
    const qreal outer = std::min(r.width(), r.height()) / 2.0 - 2;
    p.setPen(QPen(s == State::Down      ? kAccentDeep
                  : s == State::Over    ? Mix(kCardEdge, kAccent, 0.5)
                  : s == State::Disable ? QColor(0x26, 0x29, 0x2d)
                                        : QColor(0x3c, 0x41, 0x48),
                  1.5));
    p.setBrush(kWell);
    p.drawEllipse(c, outer, outer);
    if (s == State::Down) {
        DrawLamp(p, c, outer - 4.5, State::Down);
    } else if (s == State::Over) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4a, 0x4e, 0x55));
        p.drawEllipse(c, outer - 5, outer - 5);
    }
}

void DrawSwatch(QPainter& p, const QRect& r, State s) {
    // The white centre is what the program paints with the cell's colour
    // (every pixel at or above 230 in all three channels); the frame keeps
    // below that so it never takes the colour.
    const QRectF frame = Inset(r, 0.5);
    QColor frameFill = s == State::Over      ? QColor(0x3a, 0x3e, 0x45)
                       : s == State::Down    ? QColor(0x3a, 0x2e, 0x22)
                       : s == State::Disable ? QColor(0x1c, 0x1e, 0x22)
                                             : QColor(0x2a, 0x2e, 0x34);
    QColor frameEdge = s == State::Over      ? Mix(QColor(0x45, 0x4a, 0x52), kAccent, 0.5)
                       : s == State::Down    ? kAccent
                       : s == State::Disable ? QColor(0x24, 0x27, 0x2b)
                                             : QColor(0x3d, 0x42, 0x49);
    p.setPen(QPen(frameEdge, s == State::Down ? 2 : 1));
    p.setBrush(frameFill);
    p.drawRoundedRect(s == State::Down ? Inset(r, 1) : frame, 8, 8);
    // The pressed frame is thicker, so the white centre gives up one more pixel on each side.
    const int inset = s == State::Down ? 7 : 6;
    QRect inner = r.adjusted(inset, inset, -inset, -inset);
    // Smoothing is off for the centre, so its border has no blended greys: a mixed edge pixel
    // could fall below the 230 limit and stay unpainted. The pen is off as well, which makes each
    // drawRect fill exactly its own pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0a, 0x0a, 0x0b));
    p.drawRect(inner.adjusted(-1, -1, 1, 1));
    p.setBrush(Qt::white);
    p.drawRect(inner);
    // Needed again for the rounded notch below.
    p.setRenderHint(QPainter::Antialiasing, true);
    if (s == State::Down) {
        // A small amber notch under the colour marks the chosen cell.
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // In a cell 40 high the notch covers 35 to 38 while the white centre ends at 33 and its
        // dark border at 34, so it stays clear of the painted area.
        p.drawRoundedRect(QRectF(r.center().x() - 7, r.bottom() - 4, 14, 3), 1.5, 1.5);
    }
}

}  // namespace

// Slider thumbs are 18 x 26 pixels; tracks are as high as a thumb.
void DrawSliderTrack(QPainter& p, const Control& c, State s) {
    const QRect& r = c.rect;
    // Half a thumb's width. The thumb's centre can travel no closer than this to either end, so
    // groove and ticks are both measured from it.
    const int half = 9;
    // The groove runs 3 pixels past the thumb's end positions, which is its corner radius, and is
    // centred on the 26-pixel height: 10 + 3 = 13. A track 200 wide has its groove from 6 to 194.
    const QRectF groove(r.left() + half - 3, r.top() + 10, r.width() - 2 * half + 6, 6);
    p.setPen(QPen(QColor(0x05, 0x05, 0x06), 1));
    if (s == State::Down) {
        QLinearGradient g(groove.topLeft(), groove.bottomLeft());
        g.setColorAt(0, QColor(0xff, 0xdf, 0xb5));
        g.setColorAt(1, kAccentDeep);
        p.setBrush(g);
    } else {
        p.setBrush(s == State::Disable ? QColor(0x12, 0x13, 0x15) : kWell);
    }
    p.drawRoundedRect(groove, 3, 3);
    // The light line under the groove makes it look cut in; the lit groove of the Down state goes
    // without it.
    if (s != State::Down) {
        p.setPen(QPen(QColor(255, 255, 255, 18), 1));
        p.drawLine(QPointF(groove.left() + 3, groove.bottom() + 1),
                   QPointF(groove.right() - 3, groove.bottom() + 1));
    }
    // At least two steps, so there are at least two ticks and the division by ticks - 1 below
    // cannot be by zero.
    const int steps = std::max(c.sliderSteps, 2);
    // Up to eight steps get a tick each; beyond that nine evenly spaced ticks stand for the range
    // and no longer mark single steps.
    const int ticks = steps <= 8 ? steps : 9;
    QColor tick = s == State::Down ? kAccentDeep : QColor(0x44, 0x48, 0x4f);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < ticks; ++i) {
        // Multiplying before dividing spreads the rounding along the track. With 5 steps on a
        // track 200 wide at 0 the ticks fall at 9, 54, 99, 144 and 190, the first and last each 9
        // columns in from the edge.
        const int x = r.left() + half + (r.width() - 2 * half - 1) * i / (ticks - 1);
        p.fillRect(QRect(x, r.top() + 20, 1, 4), tick);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
}

void DrawSpin(QPainter& p, const QRect& r, State s) {
    // The number area only ever shows the resting look; the arrow column
    // shows the state of whichever arrow is under the mouse.
    const QRect field(r.left(), r.top(), r.width() - 16, r.height());
    // One column narrower than the field, which leaves a gap before the arrows.
    DrawWell(p, field.adjusted(0, 0, -1, 0), 4);
    const QRect column(r.right() - 15, r.top(), 16, r.height());
    // Row mid stays empty between the two arrow faces. With a height of 26, mid is 13: the upper
    // face takes rows 0 to 12 and the lower one rows 14 to 25.
    const int mid = column.top() + column.height() / 2;
    for (int half = 0; half < 2; ++half) {
        QRect part = half == 0 ? QRect(column.left(), column.top(), 16, mid - column.top())
                               : QRect(column.left(), mid + 1, 16, column.bottom() - mid);
        if (s == State::Normal) {
            DrawFace(p, part, State::Normal, 3);
        } else {
            DrawFace(p, part, s, 3);
        }
        QColor c = GlyphColour(s);
        QPainterPath arrow;
        const QPointF ctr = QRectF(part).center();
        if (half == 0) {
            arrow.moveTo(ctr.x() - 3.5, ctr.y() + 1.8);
            arrow.lineTo(ctr.x(), ctr.y() - 1.8);
            arrow.lineTo(ctr.x() + 3.5, ctr.y() + 1.8);
        } else {
            arrow.moveTo(ctr.x() - 3.5, ctr.y() - 1.8);
            arrow.lineTo(ctr.x(), ctr.y() + 1.8);
            arrow.lineTo(ctr.x() + 3.5, ctr.y() - 1.8);
        }
        p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
    }
}

// Declared by hand because keyboard_art.h does not offer it. Signature and namespace must match
// the definition there, or the program does not link.
void DrawKey(QPainter& p, const Control& c, State s);  // keyboard_art.cpp

// Paints one control in one state. Blank and Label paint nothing, and Field looks the same in all
// states. The text is drawn only for the button looks here and for keys in DrawKey.
void DrawControl(QPainter& p, const Control& c, State s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRect& r = c.rect;
    // There is no default branch, so a look added without a case paints nothing.
    switch (c.look) {
        case Look::Blank:
        case Look::Label:
            break;
        case Look::Field:
            DrawWell(p, r, 5);
            break;
        case Look::Button:
        case Look::IconButton:
        case Look::Dropdown: {
            DrawFace(p, r, s, 6);
            // Stays empty for a button without a glyph; the test against Glyph::None below then
            // skips the drawing.
            QRectF glyphBox;
            if (c.look == Look::IconButton) {
                // Half the shorter side keeps the icon square in any button: 36 by 28 gives a
                // 14-pixel box.
                const qreal side = std::min(r.width(), r.height()) * 0.5;
                glyphBox = QRectF(QRectF(r).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            } else if (c.look == Look::Dropdown) {
                glyphBox = QRectF(r.right() - 26, r.center().y() - 5, 12, 10);
            } else if (c.glyph != Glyph::None) {
                glyphBox = QRectF(r.left() + 10, r.center().y() - 7, 14, 14);
            }
            // A dropdown shows the chevron whatever glyph the control names.
            Glyph g = c.look == Look::Dropdown ? Glyph::Chevron : c.glyph;
            QColor gc = GlyphColour(s);
            if (g == Glyph::Record)  // a record lamp is red in every live state
                gc = s == State::Disable ? QColor(0x5a, 0x2a, 0x28)
                     : s == State::Over  ? QColor(0xff, 0x5a, 0x4c)
                                         : QColor(0xe0, 0x3e, 0x32);
            if (g != Glyph::None) DrawGlyph(p, g, glyphBox, gc);
            if (!c.text.isEmpty()) {
                p.setFont(ArtFont(12, true, 0.5));
                p.setPen(s == State::Disable ? kGlyphDisabled
                         : s == State::Down  ? kAccent
                         : s == State::Over  ? QColor(0xf2, 0xf3, 0xf5)
                                             : QColor(0xc8, 0xcc, 0xd2));
                // The text is centred on the whole rectangle, without allowing for the glyph at
                // the left or the chevron at the right, so it has to be short enough to clear
                // them.
                p.drawText(r, Qt::AlignCenter, c.text);
            }
            break;
        }
        case Look::Chip:
            DrawFace(p, r, s, 8);
            DrawLamp(p, QPointF(r.left() + 16, r.center().y() + 0.5), 4, s);
            break;
        case Look::Toggle:
            DrawToggle(p, r, s);
            break;
        case Look::Radio:
            DrawRadio(p, r, s);
            break;
        case Look::Tab:
            DrawTabPart(p, r, s, false);
            break;
        case Look::TabIcon: {
            DrawTabPart(p, r, s, true);
            const qreal side = 22;
            DrawGlyph(p, c.glyph,
                      QRectF(QRectF(r).center() - QPointF(side / 2, side / 2 + 1), QSizeF(side, side)),
                      GlyphColour(s), 1.7);
            break;
        }
        case Look::FlatIcon: {
            // At rest and when disabled no background is painted, so whatever lies under the icon
            // shows through. Cross is set apart with a red one.
            if (s == State::Over || s == State::Down) {
                QColor bg = c.glyph == Glyph::Cross
                                ? (s == State::Over ? QColor(0xb2, 0x3b, 0x36) : QColor(0x7c, 0x26, 0x22))
                                : (s == State::Over ? QColor(0x2d, 0x31, 0x37) : QColor(0x14, 0x15, 0x18));
                p.setPen(Qt::NoPen);
                p.setBrush(bg);
                p.drawRoundedRect(Inset(r, 1), 6, 6);
            }
            const qreal side = std::min(r.width(), r.height()) * 0.42;
            QColor gc = c.glyph == Glyph::Cross && s == State::Over ? QColor(Qt::white) : GlyphColour(s);
            DrawGlyph(p, c.glyph,
                      QRectF(QRectF(r).center() - QPointF(side / 2, side / 2), QSizeF(side, side)), gc,
                      1.6);
            break;
        }
        case Look::Swatch:
            DrawSwatch(p, r, s);
            break;
        case Look::Slider:
            DrawSliderTrack(p, c, s);
            break;
        case Look::Spin:
            DrawSpin(p, r, s);
            break;
        case Look::Indicator:
            DrawLamp(p, QRectF(r).center(), std::min(r.width(), r.height()) / 2.0 - 1, s);
            break;
        case Look::Bar: {
            QColor fill = s == State::Down    ? kAccent
                          : s == State::Over  ? QColor(0x6a, 0x57, 0x40)
                          : s == State::Disable ? QColor(0x1f, 0x22, 0x26)
                                                : QColor(0x2e, 0x32, 0x38);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            // A corner radius of half the height gives fully round ends.
            p.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
            break;
        }
        case Look::Link:
            // Only the underline is painted, 4 pixels in from each side; Normal and Disable leave
            // the area untouched.
            if (s == State::Over || s == State::Down) {
                p.fillRect(QRect(r.left() + 4, r.bottom() - 3, r.width() - 8, 1),
                           s == State::Down ? kAccentDeep : QColor(0x4a, 0x4e, 0x55));
            }
            break;
        case Look::Key:
            DrawKey(p, c, s);
            break;
    }
    // Undoes the pens, brushes, fonts and hints the helpers left behind, so each control starts
    // from the caller's settings.
    p.restore();
}

void DrawCard(QPainter& p, const QRect& r, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x21, 0x24, 0x28));
    g.setColorAt(1, QColor(0x1c, 0x1e, 0x22));
    p.setPen(QPen(kCardEdge, 1));
    p.setBrush(g);
    p.drawRoundedRect(Inset(r, 0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 12), 1));
    // The border fills the first pixel row, centred at 0.5, so 1.5 puts the highlight in the row
    // right below it.
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
    p.restore();
}

void DrawWell(QPainter& p, const QRect& r, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x05, 0x05, 0x06), 1));
    p.setBrush(kWell);
    p.drawRoundedRect(Inset(r, 0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 20), 1));
    // bottom() + 0.5 is the centre of the last pixel row, the same row as the border, so the faint
    // white lightens the lower lip and the well looks sunk.
    p.drawLine(QPointF(r.left() + radius, r.bottom() + 0.5), QPointF(r.right() - radius, r.bottom() + 0.5));
    p.restore();
}

// A one-pixel line that starts as solid accent, drops to alpha 90 after 12 percent of the width
// and fades out at the right end. On a width of 200 the bright part is 24 pixels.
void DrawHeadingRule(QPainter& p, int x, int y, int width) {
    p.save();
    QLinearGradient g(QPointF(x, y), QPointF(x + width, y));
    g.setColorAt(0, kAccent);
    g.setColorAt(0.12, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 90));
    g.setColorAt(1, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
    p.fillRect(QRectF(x, y, width, 1), g);
    p.restore();
}

// Points are fractions of the box, so a glyph scales with it, but the stroke width does not.
// Stroked lines that touch the box edge reach half a stroke beyond it. The painter is restored, so
// the caller's own pen and brush survive the call.
void DrawGlyph(QPainter& p, Glyph g, const QRectF& b, const QColor& colour, qreal stroke) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal l = b.left(), t = b.top(), w = b.width(), h = b.height();
    const QPointF c = b.center();
    switch (g) {
        case Glyph::None:
            break;
        case Glyph::Minus:
            p.drawLine(QPointF(l, c.y()), QPointF(l + w, c.y()));
            break;
        case Glyph::Cross:
            p.drawLine(QPointF(l, t), QPointF(l + w, t + h));
            p.drawLine(QPointF(l + w, t), QPointF(l, t + h));
            break;
        case Glyph::Help: {
            p.drawEllipse(b);
            // The size is cut to a whole pixel, 22 * 0.72 giving 15, so the box must be at least 2
            // high to keep the size above zero.
            QFont f = ArtFont(int(h * 0.72), true);
            p.setFont(f);
            p.drawText(b.adjusted(0, 0, 0.5, 0), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case Glyph::Globe:
            p.drawEllipse(b);
            p.drawEllipse(QRectF(c.x() - w * 0.22, t, w * 0.44, h));
            p.drawLine(QPointF(l, c.y()), QPointF(l + w, c.y()));
            p.drawLine(QPointF(c.x(), t), QPointF(c.x(), t + h));
            break;
        case Glyph::Plus:
            p.drawLine(QPointF(l, c.y()), QPointF(l + w, c.y()));
            p.drawLine(QPointF(c.x(), t), QPointF(c.x(), t + h));
            break;
        case Glyph::Pencil: {
            QPainterPath path;
            path.moveTo(l + w * 0.05, t + h * 0.95);
            path.lineTo(l + w * 0.12, t + h * 0.68);
            path.lineTo(l + w * 0.72, t + h * 0.08);
            path.lineTo(l + w * 0.92, t + h * 0.28);
            path.lineTo(l + w * 0.32, t + h * 0.88);
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(QPointF(l + w * 0.6, t + h * 0.2), QPointF(l + w * 0.8, t + h * 0.4));
            break;
        }
        case Glyph::Refresh: {
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. Starting at 60 and sweeping 290 degrees ends at 350, which leaves a gap of
            // 70 degrees at the right for the arrow.
            p.drawArc(b.adjusted(w * 0.06, h * 0.06, -w * 0.06, -h * 0.06), 60 * 16, 290 * 16);
            // Close to the arc's start: at 60 degrees a radius of 0.44 of the width lies 0.22 to
            // the right of the centre.
            const QPointF tip(c.x() + w * 0.22, t + h * 0.1);
            QPainterPath head;
            head.moveTo(tip + QPointF(-w * 0.26, -h * 0.08));
            head.lineTo(tip);
            head.lineTo(tip + QPointF(-w * 0.06, h * 0.26));
            p.drawPath(head);
            break;
        }
        case Glyph::Factory: {
            // A keyboard outline with a small reset arrow: back to factory.
            p.drawRoundedRect(QRectF(l, t + h * 0.3, w, h * 0.55), 2, 2);
            for (int i = 0; i < 3; ++i)
                p.drawPoint(QPointF(l + w * (0.25 + 0.25 * i), t + h * 0.5));
            p.drawLine(QPointF(l + w * 0.25, t + h * 0.68), QPointF(l + w * 0.75, t + h * 0.68));
            break;
        }
        case Glyph::Check: {
            QPainterPath path;
            path.moveTo(l, t + h * 0.55);
            path.lineTo(l + w * 0.36, t + h * 0.9);
            path.lineTo(l + w, t + h * 0.12);
            p.drawPath(path);
            break;
        }
        case Glyph::Folder: {
            QPainterPath path;
            path.moveTo(l, t + h * 0.15);
            path.lineTo(l + w * 0.38, t + h * 0.15);
            path.lineTo(l + w * 0.5, t + h * 0.3);
            path.lineTo(l + w, t + h * 0.3);
            path.lineTo(l + w, t + h * 0.9);
            path.lineTo(l, t + h * 0.9);
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(QPointF(l, t + h * 0.42), QPointF(l + w, t + h * 0.42));
            break;
        }
        case Glyph::Chevron: {
            QPainterPath path;
            path.moveTo(l, t + h * 0.25);
            path.lineTo(c.x(), t + h * 0.8);
            path.lineTo(l + w, t + h * 0.25);
            p.drawPath(path);
            break;
        }
        case Glyph::Record:
            // Record and Stop are solid shapes; with the pen off they fill the box exactly.
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(b);
            break;
        case Glyph::Stop:
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(b, 2, 2);
            break;
        case Glyph::Gauge: {
            // From 200 degrees the negative sweep runs clockwise over the top to -20, leaving the
            // dial open at the bottom. The box is shifted down by a tenth of its height, and
            // needle and hub use the same shift to stay on the arc's centre.
            p.drawArc(b.adjusted(0, h * 0.1, 0, h * 0.1), 200 * 16, -220 * 16);
            p.drawLine(QPointF(c.x(), c.y() + h * 0.1), QPointF(c.x() + w * 0.28, t + h * 0.28));
            p.setBrush(colour);
            p.drawEllipse(QPointF(c.x(), c.y() + h * 0.1), w * 0.08, w * 0.08);
            break;
        }
        case Glyph::Bulb: {
            // Three rays and a lit key: the backlight.
            p.drawRoundedRect(QRectF(l + w * 0.22, t + h * 0.4, w * 0.56, h * 0.5), 3, 3);
            p.drawLine(QPointF(c.x(), t), QPointF(c.x(), t + h * 0.22));
            p.drawLine(QPointF(l + w * 0.08, t + h * 0.12), QPointF(l + w * 0.22, t + h * 0.28));
            p.drawLine(QPointF(l + w * 0.92, t + h * 0.12), QPointF(l + w * 0.78, t + h * 0.28));
            break;
        }
        case Glyph::Keycap: {
            p.drawRoundedRect(QRectF(l + w * 0.05, t + h * 0.1, w * 0.9, h * 0.8), 3, 3);
            p.drawRoundedRect(QRectF(l + w * 0.22, t + h * 0.22, w * 0.56, h * 0.46), 2, 2);
            break;
        }
        case Glyph::Import:
        case Glyph::Export: {
            p.drawLine(QPointF(l, t + h * 0.6), QPointF(l, t + h));
            p.drawLine(QPointF(l, t + h), QPointF(l + w, t + h));
            p.drawLine(QPointF(l + w, t + h), QPointF(l + w, t + h * 0.6));
            const bool in = g == Glyph::Import;
            // The arrow runs from y0 to its tip at y1. In a box 20 high Import goes from 0 down to
            // 14 and Export from 14 up to 0.
            const qreal y0 = in ? t : t + h * 0.7, y1 = in ? t + h * 0.7 : t;
            p.drawLine(QPointF(c.x(), y0), QPointF(c.x(), y1));
            // The barbs lie behind the tip, a quarter of the height back: above it for Import,
            // below it for Export.
            p.drawLine(QPointF(c.x() - w * 0.25, y1 + (in ? -h * 0.25 : h * 0.25)), QPointF(c.x(), y1));
            p.drawLine(QPointF(c.x() + w * 0.25, y1 + (in ? -h * 0.25 : h * 0.25)), QPointF(c.x(), y1));
            break;
        }
    }
    p.restore();
}

}  // namespace varkel::skinart
