// The control kinds beyond the push control: check controls and radio
// groups, colour cells, tint areas, number controls and sliders; and the two
// operations that change how a control is painted.
#include "skin/image_file.h"
#include "skin/skin_page.h"
#include "skin/skin_pixels.h"

#include <algorithm>

namespace varkel {
namespace {

int Clamp(int value, int low, int high) {
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

}  // namespace

void SkinPage::SetChecked(SkinControl& control, bool checked) {
    control.checked = checked;
    control.main.pressed = checked;
}

void SkinPage::SetControlChecked(std::string_view name, bool checked) {
    if (SkinControl* c = FindSkinControl(name)) CheckControl(*c, checked);
}

void SkinPage::CheckControl(SkinControl& control, bool checked) {
    SkinControl* c = &control;
    if (c->checked != checked) {
        SetChecked(*c, checked);
        DrawControl(*c);
    }
    if (c->group >= 0) {
        for (auto& other : controls_) {
            if (other.get() == c || other->group != c->group || !other->checked) continue;
            SetChecked(*other, false);
            DrawControl(*other);
        }
    }
    FlushSkinPage(false);
}

void SkinPage::MakeCheckControl(std::string_view name, int group) {
    if (SkinControl* c = FindSkinControl(name)) {
        c->kind = ControlKind::Check;
        c->group = group;
    }
}

void SkinPage::MakeCheckControls(std::span<const std::string_view> names, int group) {
    for (std::string_view name : names) MakeCheckControl(name, group);
}

void SkinPage::MakeColourCell(std::string_view name, bool tintWhite) {
    if (SkinControl* c = FindSkinControl(name)) {
        c->kind = ControlKind::ColourCell;
        c->tintWhite = tintWhite;
    }
}

void SkinPage::MakeTintArea(std::string_view name, int alpha) {
    if (SkinControl* c = FindSkinControl(name)) {
        c->kind = ControlKind::TintArea;
        c->alpha = alpha;
    }
}

void SkinPage::SetControlColour(std::string_view name, PackedColour colour, int alpha) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    c->colour = colour & 0xFFFFFF;
    c->alpha = alpha;
    Redraw(*c);
}

// --- Number controls ---------------------------------------------------------

void SkinPage::MakeSpinControl(std::string_view name, int min, int max, int value, bool showNumber,
                            const QString& text) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    c->kind = ControlKind::Number;
    c->spinMin = min;
    c->spinMax = max;
    c->alignment = TextAlign::Centre;
    c->showNumber = showNumber;
    c->numberArea = c->main;
    c->numberArea.rect.right -= 16;
    c->upArea = c->main;
    c->upArea.rect.left = c->numberArea.rect.right + 1;
    c->downArea = c->upArea;
    const int split = c->upArea.rect.bottom - (c->upArea.rect.bottom - c->upArea.rect.top) / 2;
    c->upArea.rect.bottom = split;
    c->downArea.rect.top = split + 1;
    SetSpin(*c, value, text);
}

void SkinPage::SetSpin(SkinControl& control, int value, const QString& text) {
    if (control.kind != ControlKind::Number) return;
    control.spinValue = Clamp(value, control.spinMin, control.spinMax);
    control.caption = control.showNumber ? QString::number(control.spinValue) : text;
}

void SkinPage::SetSpinValue(std::string_view name, int value, const QString& text) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    SetSpin(*c, value, text);
    Redraw(*c);
}

// --- Sliders -----------------------------------------------------------------

void SkinPage::MakeSlider(std::string_view name, std::string_view extentName, int min, int max, int value,
                       bool reversed, bool thumbSide) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    if (SkinControl* extent = FindSkinControl(extentName)) {
        extent->visible = false;
        c->extentRect = extent->main.rect;
    }
    const SkinRect track = c->main.rect;
    if (track.width() >= track.height()) c->direction = thumbSide ? kThumbDown : kThumbUp;
    else c->direction = thumbSide ? kThumbRight : kThumbLeft;
    const QImage& thumb = thumbs_[2 * c->direction];
    const int tw = thumb.isNull() ? 0 : thumb.width();
    const int th = thumb.isNull() ? 0 : thumb.height();

    c->kind = ControlKind::Slider;
    c->sliderMin = min;
    c->sliderMax = max;
    c->reversed = reversed;
    c->vertical = track.width() < track.height();
    c->trackArea = c->main;
    c->thumbArea = SkinArea{};
    if (tw > 0 && th > 0) {
        if (c->vertical) {
            if (track.width() >= tw && th / 2 < track.height())
                c->thumbArea.rect = {track.left, 0, track.left + tw, th};
        } else if (tw / 2 < track.width() && track.height() >= th) {
            c->thumbArea.rect = {0, track.top, tw, track.top + th};
        }
    }
    SetSlider(*c, value);
}

void SkinPage::SetSlider(SkinControl& control, int value) {
    if (control.kind != ControlKind::Slider) return;
    control.sliderValue = Clamp(value, control.sliderMin, control.sliderMax);
    if (!control.thumbArea.captured) PlaceThumb(control);
}

void SkinPage::SetSliderValue(std::string_view name, int value) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    SetSlider(*c, value);
    Redraw(*c);
}

void SkinPage::PlaceThumb(SkinControl& c) {
    SkinRect& thumb = c.thumbArea.rect;
    if (thumb.isEmpty() || c.sliderMin >= c.sliderMax) {
        thumb = {};
        return;
    }
    const SkinRect& track = c.trackArea.rect;
    const int tw = thumb.width();
    const int th = thumb.height();
    const int span = c.vertical ? track.height() - th : track.width() - tw;
    const int v = c.reversed ? c.sliderMax - c.sliderValue : c.sliderValue - c.sliderMin;
    const int offset = ScaledRound(v, span, c.sliderMax - c.sliderMin);
    if (c.vertical) thumb = {track.left, track.bottom - th - offset, track.left + tw, track.bottom - offset};
    else thumb = {track.left + offset, thumb.top, track.left + offset + tw, thumb.bottom};
}

std::optional<int> SkinPage::SliderValueAt(const SkinControl& c, int x, int y) const {
    if (c.sliderMin >= c.sliderMax) return std::nullopt;
    const SkinRect& track = c.trackArea.rect;
    const SkinRect& thumb = c.thumbArea.rect;
    const int tw = thumb.isEmpty() ? 0 : thumb.width();
    const int th = thumb.isEmpty() ? 0 : thumb.height();
    const int start = c.vertical ? track.top + th / 2 : track.left + tw / 2;
    const int end = std::max(start, c.vertical ? track.bottom - th / 2 : track.right - tw / 2);
    const int pos = Clamp(c.vertical ? y : x, start, end);
    const int d = c.vertical ? end - pos : pos - start;
    // A track no longer than the thumb has one position only.
    const int r = end > start ? ScaledRound(d, c.sliderMax - c.sliderMin, end - start) : 0;
    return c.reversed ? c.sliderMax - r : c.sliderMin + r;
}

// --- Click rules ---------------------------------------------------------------

bool SkinPage::AcceptClick(SkinControl& c) {
    switch (c.kind) {
        case ControlKind::Check:
            if (c.group < 0) {
                CheckControl(c, !c.checked);
                return true;
            }
            if (c.checked) return false;
            CheckControl(c, true);
            return true;
        case ControlKind::Number: {
            const bool up = c.upArea.clicked;
            const bool down = c.downArea.clicked;
            c.numberArea.clicked = c.upArea.clicked = c.downArea.clicked = false;
            if (up) {
                if (c.spinValue + 1 > c.spinMax) return false;
                SetSpin(c, c.spinValue + 1, {});
                return true;
            }
            if (down) {
                if (c.spinValue - 1 < c.spinMin) return false;
                SetSpin(c, c.spinValue - 1, {});
                return true;
            }
            return false;
        }
        case ControlKind::Slider: {
            const bool thumbClicked = c.thumbArea.clicked;
            const bool trackClicked = c.trackArea.clicked;
            c.thumbArea.clicked = c.trackArea.clicked = false;
            if (!thumbClicked && !trackClicked) return false;
            const auto value = SliderValueAt(c, lastMouse_.x(), lastMouse_.y());
            const bool accepted = value && *value != c.sliderValue;
            if (accepted) SetSlider(c, *value);
            if (thumbClicked && (!lastDown_ || !lastFront_)) PlaceThumb(c);  // the drag ended: snap
            return accepted;
        }
        default: return true;
    }
}

// --- Painting changes ----------------------------------------------------------

void SkinPage::ReplaceControlImages(std::string_view name, const QString& folder, const QString& normalFile,
                                 const QString& overFile, const QString& downFile, const QString& disableFile,
                                 bool keepPosition) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    const SkinRect r = c->main.rect;
    const int srcX = keepPosition ? r.left : 0;
    const int srcY = keepPosition ? r.top : 0;
    const std::filesystem::path dir(folder.toStdString());
    auto load = [&](const QString& file) -> QImage {
        const std::filesystem::path path = SkinFilePath(dir, file.toStdString());
        return cache_ ? cache_->load(path) : DecodePagePicture(path);
    };
    struct Target {
        StatePicture* page;
        const QString* file;
        bool isDisable;
    };
    const Target targets[] = {{&normal_, &normalFile, false},
                              {&disable_, &disableFile, true},
                              {&over_, &overFile, false},
                              {&down_, &downFile, false}};
    for (const Target& t : targets) {
        QImage image = load(*t.file);
        if (image.isNull() && t.isDisable) image = load(normalFile);
        if (image.isNull()) continue;
        t.page->paste(r, image, srcX, srcY);
    }
    Redraw(*c);
}

void SkinPage::AttachControlLabel(std::string_view name, std::string_view labelName, bool show) {
    SkinControl* a = FindSkinControl(name);
    SkinControl* b = FindSkinControl(labelName);
    if (!a || !b) return;
    a->attachedRect = b->lookRect;
    a->attachedName = show ? b->name : std::string();
    b->visible = show;
}

}  // namespace varkel
