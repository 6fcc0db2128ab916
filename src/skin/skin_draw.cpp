// Drawing of skin controls into the page's back buffer: the state looks
// (with slanted rows), captions and attached labels, and the page parts the
// controls show; and the caption measuring that fits a control's hit area to
// its text. The kinds draw their own parts (skin_kinds.h).
#include "skin/skin_accessible.h"
#include "skin/skin_page.h"
#include "skin/skin_pixels.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace varkel {
namespace {

// Font sizes are points at 96 pixels per inch, as the skins are drawn for.
int PixelSizeOf(int points) {
    if (points < 0) return -points;  // a negative size is a pixel height
    if (points == 0) points = 8;
    return (points * 96 + 36) / 72;
}

QFont MakeFont(const SkinPageFont& pageFont, const SkinFontRecord& record) {
    QFont font(pageFont.name);
    font.setPixelSize(std::max(1, PixelSizeOf(record.size)));
    font.setBold((record.style & kFontBold) != 0);
    font.setItalic((record.style & kFontItalic) != 0);
    font.setUnderline((record.style & kFontUnderline) != 0);
    font.setStrikeOut((record.style & kFontStrikeOut) != 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor ToQColor(PackedColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

int AlignmentFlags(TextAlign alignment) {
    switch (alignment) {
        case TextAlign::Centre: return Qt::AlignHCenter;
        case TextAlign::Right: return Qt::AlignRight;
        case TextAlign::Left: break;
    }
    return Qt::AlignLeft;
}

}  // namespace

StatePicture* StateLooks::of(const SkinControl& c, const SkinArea& area) const {
    if (!c.visible) return normal;
    if (c.checked) return down;
    if (!c.enabled) return disable;
    if (area.over) return area.pressed ? down : over;
    return normal;
}

StatePicture* StateLooks::ofLabel(const SkinControl& a) const {
    if (a.checked) return down;
    if (!a.enabled || !a.main.over) return normal;
    return a.main.pressed ? down : over;
}

StatePicture* StateLooks::shown(const SkinControl& c, const SkinArea& area) const {
    StatePicture* image = of(c, area);
    if (image == disable && disable->isNull()) image = normal;
    return image->isNull() ? nullptr : image;
}

QRect SkinCanvas::toPixels(const SkinRect& rect) const {
    const QRect units = ToQRect(rect);
    const QRect pixels = scale == 1 ? units : QRect(units.topLeft() * scale, units.size() * scale);
    return pixels.intersected(buffer.rect());
}

void SkinCanvas::drawLook(const SkinControl& c, StatePicture& image) {
    const SkinRect& rect = c.lookRect;
    if (c.slantX == 0 && c.slantY == 0) {
        image.copyRect(buffer, rect);
        return;
    }
    const int top = rect.top + c.slantY;
    const int bottom = rect.bottom + c.slantY;
    const int h = rect.height();
    for (int row = std::max(top, 0); row < bottom; ++row) {
        const int shift = c.slantX != 0 ? ScaledRound(bottom - row, c.slantX, h) : 0;
        image.copyRow(buffer, row, rect.left + shift, rect.right + shift);
    }
}

void SkinCanvas::drawCaption(const SkinControl& owner, int fontIndex, std::optional<SkinRect> numberRect) {
    if (owner.caption.isEmpty() || buffer.isNull()) return;
    const SkinFontRecord& record = owner.fonts[fontIndex];
    const QFont font = MakeFont(font_, record);
    const QFontMetrics metrics(font);

    const SkinRect clip = numberRect ? *numberRect : owner.textRect;
    QRect r = ToQRect(clip);
    int flags = Qt::AlignHCenter;
    bool wrap = false;
    if (!numberRect) {
        flags = AlignmentFlags(owner.alignment);
        if (owner.alignment == TextAlign::Left) r.setLeft(r.left() + 4);
        if (owner.alignment == TextAlign::Right) r.setRight(r.right() - 4);
        wrap = owner.wrap;
    }

    QPainter painter(&buffer);
    painter.setClipRect(ToQRect(clip));
    painter.setFont(font);
    painter.setPen(ToQColor(record.colour));
    if (!wrap) {
        const QString text = metrics.elidedText(owner.caption, Qt::ElideRight, std::max(0, r.width()));
        painter.drawText(r, flags | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
        // Measured as a block, then the block is centred vertically.
        const QRect measured = metrics.boundingRect(r, flags | Qt::TextWordWrap, owner.caption);
        r.setTop(r.top() + (r.height() - measured.height()) / 2);
        painter.drawText(r, flags | Qt::AlignTop | Qt::TextWordWrap, owner.caption);
    }
}

bool SkinPage::CaptionCutOff(const SkinControl& c) const {
    if (c.caption.isEmpty()) return false;
    const QFontMetrics metrics(MakeFont(font_, c.fonts[c.fontIndex()]));
    // The room the caption is drawn in, as drawCaption takes it.
    QRect r = ToQRect(c.textRect);
    if (c.alignment == TextAlign::Left) r.setLeft(r.left() + 4);
    if (c.alignment == TextAlign::Right) r.setRight(r.right() - 4);
    if (!c.wrap) return metrics.horizontalAdvance(c.caption) > std::max(0, r.width());
    const QRect measured = metrics.boundingRect(r, AlignmentFlags(c.alignment) | Qt::TextWordWrap, c.caption);
    return measured.height() > r.height() || measured.width() > r.width();
}

QRegion SkinPage::ShownParts() const {
    // Hidden controls are left out (the placeholders of other pages, say):
    // should one be shown again, its part is read back from the file then.
    QRegion parts;
    for (const auto& c : controls_) {
        if (!c->visible && !c->drawnWhileHidden()) continue;
        parts += ToQRect(DrawnArea(*c));
        // A slider shows other parts at other values: all of them are kept.
        parts += ToQRect(c->sweep());
        if (!c->attachedRect.isEmpty()) parts += ToQRect(c->attachedRect);
    }
    return parts;
}

QRegion SkinPage::PartsShownFrom(const StatePicture& picture) const {
    QRegion parts;
    const StateLooks& looks = canvas_.looks;
    for (const auto& c : controls_) {
        if (!c->visible) continue;
        c->addPartsShownFrom(picture, looks, parts);
        if (!c->attachedRect.isEmpty() && looks.ofLabel(*c) == &picture) parts += ToQRect(c->attachedRect);
    }
    return parts;
}

void SkinPage::DrawAttachedLabel(const SkinControl& a) {
    if (!a.attachedRect.isEmpty()) {
        StatePicture* image = canvas_.looks.ofLabel(a);
        if (!image->isNull()) image->copyRect(backBuffer_, a.attachedRect);
    }
    if (a.attachedName.empty()) return;
    if (const SkinControl* label = FindSkinControl(a.attachedName)) canvas_.drawCaption(*label, a.fontIndex());
}

void SkinPage::DrawControl(SkinControl& c) {
    if (held_ > 0) {
        redrawHeld_ = true;
        if (c.visible) c.drawnWhileHeld = true;
        return;
    }
    if (!c.visible && !c.drawnWhileHidden()) return;
    if (backBuffer_.isNull()) return;
    // The Normal picture is held whole, sharing the back buffer's pixels,
    // until its parts are taken: before the first write, so that the write
    // does not copy the whole buffer.
    normal_.isNull();
    c.draw(canvas_);
    DrawAttachedLabel(c);

    for (const SkinRect& drawn : {DrawnArea(c), c.attachedRect, c.sweep()}) {
        if (drawn.isEmpty()) continue;
        MarkDirty(drawn);
        for (TintArea* tint : tintAreas_)
            if (tint != &c) tint->drawnOver(drawn);
    }
}

void SkinPage::ApplyCaption(SkinControl& c, const QString& text) {
    if (!c.fitHitArea) {
        c.main.rect = c.lookRect;
    } else if (text.isEmpty()) {
        c.main.rect = {};  // nothing to hit
    } else {
        const QFont font = MakeFont(font_, c.fonts[c.fontIndex()]);
        const QFontMetrics metrics(font);
        const SkinRect& tr = c.textRect;
        int w = 0;
        int h = 0;
        if (c.wrap) {
            const QRect measured = metrics.boundingRect(ToQRect(tr), Qt::AlignLeft | Qt::TextWordWrap, text);
            w = measured.width();
            h = measured.height();
        } else {
            const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, tr.width()));
            w = std::min(metrics.horizontalAdvance(shown), std::max(0, tr.width()));
            h = metrics.height();
        }
        int shift = 4;
        if (c.alignment == TextAlign::Centre) shift = (tr.width() - w) / 2;
        else if (c.alignment == TextAlign::Right) shift = (tr.width() - w) - 4;
        SkinRect r{tr.left + shift, tr.top + (tr.height() - h) / 2, 0, 0};
        r.right = r.left + w;
        r.bottom = r.top + h;
        if (r.left < c.lookRect.left || r.right > c.lookRect.right) {
            c.main.rect = c.lookRect;
        } else {
            r.top = std::max(r.top, c.lookRect.top);
            r.bottom = std::min(r.bottom, c.lookRect.bottom);
            c.main.rect = r;
        }
    }
    if (text != c.caption) {
        c.caption = text;
        Redraw(c);
        AnnounceControl(*this, c, SkinAnnounce::Name);
    }
}

}  // namespace varkel
