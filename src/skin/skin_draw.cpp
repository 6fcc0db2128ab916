// Drawing of skin controls into the page's back buffer: the state looks
// (with slanted rows), captions, the kinds' own parts and attached labels;
// and the caption measuring that fits a control's hit area to its text.
#include "skin/skin_page.h"
#include "skin/skin_pixels.h"
#include "skin/tint_runs.h"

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

// The font record that shows a control with these flags.
int FontIndexFor(bool enabled, bool checked, const SkinArea& main) {
    if (checked || !enabled || !main.over) return checked ? kFontDown : (enabled ? kFontNormal : kFontDisable);
    return main.pressed ? kFontDown : kFontOver;
}

int AlignmentFlags(TextAlign alignment) {
    switch (alignment) {
        case TextAlign::Centre: return Qt::AlignHCenter;
        case TextAlign::Right: return Qt::AlignRight;
        case TextAlign::Left: break;
    }
    return Qt::AlignLeft;
}

}  // namespace

StatePicture* SkinPage::LookPicture(const SkinControl& c, const SkinArea& area) const {
    if (!c.visible) return &normal_;
    if (c.checked) return &down_;
    if (!c.enabled) return &disable_;
    if (area.over) return area.pressed ? &down_ : &over_;
    return &normal_;
}

StatePicture* SkinPage::LabelPicture(const SkinControl& a) const {
    if (a.checked) return &down_;
    if (!a.enabled || !a.main.over) return &normal_;
    return a.main.pressed ? &down_ : &over_;
}

StatePicture* SkinPage::StateImage(const SkinControl& c, const SkinArea& area) {
    StatePicture* image = LookPicture(c, area);
    if (image == &disable_ && disable_.isNull()) image = &normal_;
    return image->isNull() ? nullptr : image;
}

QRegion SkinPage::ShownParts() const {
    // Hidden controls are left out (the placeholders of other pages, say):
    // should one be shown again, its part is read back from the file then.
    QRegion parts;
    for (const auto& c : controls_) {
        if (!c->visible && c->kind != ControlKind::TintArea) continue;
        parts += ToQRect(DrawnArea(*c));
        // A slider shows other parts at other values: all of them are kept.
        if (c->kind == ControlKind::Slider) parts += ToQRect(SliderSweep(*c));
        if (!c->attachedRect.isEmpty()) parts += ToQRect(c->attachedRect);
    }
    return parts;
}

QRegion SkinPage::PartsShownFrom(const StatePicture& picture) const {
    QRegion parts;
    const auto add = [&parts](const SkinRect& r) { parts += ToQRect(r); };
    for (const auto& c : controls_) {
        if (!c->visible) continue;
        switch (c->kind) {
            case ControlKind::Number:
                for (const SkinArea* area : {&c->upArea, &c->downArea})
                    if (LookPicture(*c, *area) == &picture) add(area->rect);
                break;
            case ControlKind::Slider:
                // An enabled slider lights the part beside its thumb.
                if (c->enabled && &picture == &down_) add(SliderSweep(*c));
                break;
            default:
                if (LookPicture(*c, c->main) == &picture) add(DrawnArea(*c));
                break;
        }
        if (!c->attachedRect.isEmpty() && LabelPicture(*c) == &picture) add(c->attachedRect);
    }
    return parts;
}

void SkinPage::DrawLook(SkinControl& c, StatePicture& image, const SkinRect& rect, bool slanted) {
    if (!slanted || (c.slantX == 0 && c.slantY == 0)) {
        image.copyRect(backBuffer_, rect);
        return;
    }
    const int top = rect.top + c.slantY;
    const int bottom = rect.bottom + c.slantY;
    const int h = rect.height();
    for (int row = std::max(top, 0); row < bottom; ++row) {
        const int shift = c.slantX != 0 ? ScaledRound(bottom - row, c.slantX, h) : 0;
        image.copyRow(backBuffer_, row, rect.left + shift, rect.right + shift);
    }
}

void SkinPage::DrawCaption(const SkinControl& owner, int fontIndex, std::optional<SkinRect> numberRect) {
    if (owner.caption.isEmpty() || backBuffer_.isNull()) return;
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

    QPainter painter(&backBuffer_);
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

void SkinPage::DrawSpin(SkinControl& c) {
    normal_.copyRect(backBuffer_, c.numberArea.rect);
    for (const SkinArea* area : {&c.upArea, &c.downArea}) {
        if (StatePicture* image = StateImage(c, *area)) image->copyRect(backBuffer_, area->rect);
    }
}

void SkinPage::DrawSlider(SkinControl& c) {
    // The lit area can reach past the track; where it was at another value
    // the page shows its Normal look again.
    normal_.copyRect(backBuffer_, SliderSweep(c));
    if (!c.enabled) return;
    const SkinRect& thumb = c.thumbArea.rect;
    const int tw = thumb.width();
    const int th = thumb.height();
    down_.copyRect(backBuffer_, SliderLitArea(c, thumb));

    const QImage& image = thumbs_[2 * c.direction];
    if (image.isNull() || thumb.isEmpty()) return;
    const PackedColour key = thumbKeys_[2 * c.direction];
    for (int dy = 0; dy < th && dy < image.height(); ++dy) {
        const int y = thumb.top + dy;
        if (y < 0 || y >= backBuffer_.height()) continue;
        for (int dx = 0; dx < tw && dx < image.width(); ++dx) {
            const int x = thumb.left + dx;
            if (x < 0 || x >= backBuffer_.width()) continue;
            const uint8_t* src = PixelAt(image, dx, dy);
            if (PackColour(src[0], src[1], src[2]) == key) continue;
            std::copy_n(src, 3, PixelAt(backBuffer_, x, y));
        }
    }
}

void SkinPage::DrawColourCell(const SkinControl& c) {
    const SkinRect r = Intersected(c.main.rect, {0, 0, backBuffer_.width(), backBuffer_.height()});
    const uint8_t colour[3] = {RedOf(c.colour), GreenOf(c.colour), BlueOf(c.colour)};
    // One row pointer a row: taking each pixel's address through the image
    // checks for sharing every time.
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = backBuffer_.scanLine(y) + 3 * r.left;
        for (int x = r.left; x < r.right; ++x, p += 3) {
            if (c.tintWhite && !(p[0] >= 230 && p[1] >= 230 && p[2] >= 230)) continue;
            std::copy_n(colour, 3, p);
        }
    }
}

void SkinPage::DrawTint(const SkinControl& c) {
    const SkinRect r = Intersected(c.main.rect, {0, 0, backBuffer_.width(), backBuffer_.height()});
    const int alpha = std::clamp(c.alpha, 0, 255);
    // The blend divides by 256, so weight 0 would still darken every
    // tinted pixel by one step; no weight means no tint.
    if (alpha == 0 || r.isEmpty()) return;
    // The mask marks where to tint when it covers the page; otherwise the
    // control's own dark pixels are tinted.
    const QSize maskSize = mask_.size();
    const bool useMask = !maskSize.isEmpty() && maskSize.width() >= backBuffer_.width() &&
                         maskSize.height() >= backBuffer_.height();
    const QRect area = ToQRect(r);
    if (!useMask) {
        BlendRuns(backBuffer_, area.topLeft(), NearBlackRuns(backBuffer_, area, 50), c.colour, alpha);
        return;
    }
    auto found = maskRuns_.find({area.left(), area.top(), area.width(), area.height()});
    if (found == maskRuns_.end()) {
        const QImage mask = mask_.part(area);
        TintRuns runs = mask.size() == area.size() ? NearBlackRuns(mask, mask.rect(), 10) : TintRuns();
        found = maskRuns_.emplace(std::array{area.left(), area.top(), area.width(), area.height()}, std::move(runs)).first;
    }
    BlendRuns(backBuffer_, area.topLeft(), found->second, c.colour, alpha);
}

void SkinPage::DrawAttachedLabel(const SkinControl& a) {
    if (!a.attachedRect.isEmpty()) {
        StatePicture* image = LabelPicture(a);
        if (!image->isNull()) image->copyRect(backBuffer_, a.attachedRect);
    }
    if (a.attachedName.empty()) return;
    if (const SkinControl* label = FindSkinControl(a.attachedName))
        DrawCaption(*label, FontIndexFor(a.enabled, a.checked, a.main), std::nullopt);
}

void SkinPage::DrawControl(SkinControl& c) {
    if (held_ > 0) {
        redrawHeld_ = true;
        if (c.visible) c.drawnWhileHeld = true;
        return;
    }
    if (!c.visible && c.kind != ControlKind::TintArea) return;
    if (backBuffer_.isNull()) return;
    // The Normal picture is held whole, sharing the back buffer's pixels,
    // until its parts are taken: before the first write, so that the write
    // does not copy the whole buffer.
    normal_.isNull();
    const int fontIndex = FontIndexFor(c.enabled, c.checked, c.main);
    switch (c.kind) {
        case ControlKind::Number:
            DrawSpin(c);
            DrawCaption(c, fontIndex, c.numberArea.rect);
            break;
        case ControlKind::Slider:
            DrawSlider(c);
            DrawCaption(c, fontIndex, std::nullopt);
            break;
        default:
            if (StatePicture* image = StateImage(c, c.main)) DrawLook(c, *image, c.lookRect, true);
            DrawCaption(c, fontIndex, std::nullopt);
            break;
    }
    if (c.kind == ControlKind::ColourCell) DrawColourCell(c);
    if (c.kind == ControlKind::TintArea) DrawTint(c);
    DrawAttachedLabel(c);

    MarkDirty(DrawnArea(c));
    if (!c.attachedRect.isEmpty()) MarkDirty(c.attachedRect);
    if (c.kind == ControlKind::Slider) MarkDirty(SliderSweep(c));
}

void SkinPage::ApplyCaption(SkinControl& c, const QString& text) {
    if (!c.fitHitArea) {
        c.main.rect = c.lookRect;
    } else if (text.isEmpty()) {
        c.main.rect = {};  // nothing to hit
    } else {
        const QFont font = MakeFont(font_, c.fonts[FontIndexFor(c.enabled, c.checked, c.main)]);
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
    }
}

}  // namespace varkel
