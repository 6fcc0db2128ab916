// The page operations that make controls of a kind and set their values,
// checking with radio groups, and the two operations that change how a
// control is painted. The kinds themselves are in skin_kinds.h.
#include "skin/image_file.h"
#include "skin/skin_accessible.h"
#include "skin/skin_kinds.h"
#include "skin/skin_page.h"
#include "skin/skin_pixels.h"

#include <algorithm>

namespace varkel {

// Turns the named control into a Kind by building a new object from the old one and putting it in
// the same slot. A control that is a Kind already is returned as it is, with its state; an unknown
// name gives nullptr. Pointers to the old object taken earlier are invalid afterwards.
template <class Kind>
Kind* SkinPage::MakeKind(std::string_view name) {
    const auto found = byName_.find(name);
    if (found == byName_.end()) return nullptr;
    SkinControl* old = found->second;
    if (auto* made = dynamic_cast<Kind*>(old)) return made;
    // The copy is made while the old object still exists; the slot assignment below destroys it.
    auto made = std::make_unique<Kind>(*old);
    Kind* kind = made.get();
    for (auto& slot : controls_)
        if (slot.get() == old) slot = std::move(made);
    // byName_ and captured_ hold plain pointers to the destroyed object, so both are moved on to
    // the new one.
    found->second = kind;
    if (captured_ == old) captured_ = kind;
    return kind;
}

// Sets the state only; drawing and announcing are left to the caller. pressed has to follow
// checked: under the mouse, StateLooks::of picks the down picture for a pressed area, so an
// unchecked control would go on looking checked.
void SkinPage::SetChecked(SkinControl& control, bool checked) {
    control.checked = checked;
    control.main.pressed = checked;
}

void SkinPage::SetControlChecked(std::string_view name, bool checked) {
    if (SkinControl* c = FindSkinControl(name)) CheckWithGroup(*c, checked);
}

void SkinPage::CheckWithGroup(SkinControl& control, bool checked) {
    SkinControl* c = &control;
    if (c->checked != checked) {
        SetChecked(*c, checked);
        DrawControl(*c);
        AnnounceControl(*this, *c, SkinAnnounce::Checked);
    }
    // This runs even when the control already had the wanted state, so any other member still
    // checked is cleared too. A negative group has no members.
    if (c->group >= 0) {
        for (auto& other : controls_) {
            if (other.get() == c || other->group != c->group || !other->checked) continue;
            SetChecked(*other, false);
            DrawControl(*other);
            AnnounceControl(*this, *other, SkinAnnounce::Checked);
        }
    }
    // One flush after the loop covers the control and the members it cleared.
    FlushSkinPage(false);
}

// Calling it again for a check control keeps the object and only changes its group.
void SkinPage::MakeCheckControl(std::string_view name, int group) {
    if (CheckControl* c = MakeKind<CheckControl>(name)) c->group = group;
}

void SkinPage::MakeCheckControls(std::span<const std::string_view> names, int group) {
    for (std::string_view name : names) MakeCheckControl(name, group);
}

void SkinPage::MakeColourCell(std::string_view name, bool tintWhite) {
    if (ColourCell* c = MakeKind<ColourCell>(name)) c->tintWhite = tintWhite;
}

void SkinPage::MakeTintArea(std::string_view name, int alpha) {
    TintArea* c = MakeKind<TintArea>(name);
    if (!c) return;
    c->alpha = alpha;
    // MakeKind may return an area that is listed already. DrawControl tells each entry what was
    // drawn, so a second entry would be told twice.
    if (std::find(tintAreas_.begin(), tintAreas_.end(), c) == tintAreas_.end()) tintAreas_.push_back(c);
}

void SkinPage::SetControlColour(std::string_view name, PackedColour colour, int alpha) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    if (auto* tint = dynamic_cast<TintArea*>(c)) {
        SetTintColour(*tint, colour, alpha);
        return;
    }
    c->setColour(colour, alpha);
    Redraw(*c);
}

// The colour is stored first because both ways of painting use it. drawColour is tried last in the
// condition, so nothing is drawn while drawing is held or there is no back buffer.
void SkinPage::SetTintColour(TintArea& area, PackedColour colour, int alpha) {
    area.setColour(colour, alpha);
    // Only the tint changes: over the look drawn last when the area kept
    // it, else the whole area.
    if (held_ > 0 || backBuffer_.isNull() || !area.drawColour(canvas_)) {
        Redraw(area);
        return;
    }
    const QRect& tinted = area.tintedArea();
    // QRect::right() is the last column inside, while a SkinRect ends one past it: left 10 and
    // width 5 give right() 14, so 15 is passed. The same goes for the bottom.
    MarkDirty({tinted.left(), tinted.top(), tinted.right() + 1, tinted.bottom() + 1});
    FlushSkinPage(false);
}

void SkinPage::MakeSpinControl(std::string_view name, int min, int max, int value, bool showNumber,
                               const QString& text) {
    NumberControl* c = MakeKind<NumberControl>(name);
    if (!c) return;
    // The range goes in before the value. Nothing is drawn or announced here, unlike in
    // SetSpinValue.
    c->setUp(min, max, showNumber);
    c->setValue(value, text);
}

// Sets the value on the program's behalf: it is announced, but no click is queued as
// SetControlValue does for the user.
void SkinPage::SetSpinValue(std::string_view name, int value, const QString& text) {
    if (NumberControl* c = FindControl<NumberControl>(name)) {
        c->setValue(value, text);
        Redraw(*c);
        AnnounceControl(*this, *c, SkinAnnounce::Value);
    }
}

void SkinPage::MakeSlider(std::string_view name, std::string_view extentName, int min, int max, int value,
                          bool reversed, bool thumbSide) {
    // Tested before the extent control is touched, so an unknown slider name does not hide it. The
    // use of MakeKind's result below without a test also rests on this.
    if (!FindSkinControl(name)) return;
    SkinRect extentRect;
    if (SkinControl* extent = FindSkinControl(extentName)) {
        // The extent control only lends its rectangle. When there is none, the slider is set up
        // with an empty one.
        extent->visible = false;
        extentRect = extent->main.rect;
    }
    SliderControl* c = MakeKind<SliderControl>(name);
    c->setUp(extentRect, min, max, reversed, thumbSide, thumbs_, scale_);
    c->setValue(value);
}

void SkinPage::SetSliderValue(std::string_view name, int value) {
    if (SliderControl* c = FindControl<SliderControl>(name)) {
        c->setValue(value);
        Redraw(*c);
        AnnounceControl(*this, *c, SkinAnnounce::Value);
    }
}

// --- Painting changes ----------------------------------------------------------

void SkinPage::ReplaceControlImages(std::string_view name, const QString& folder, const QString& normalFile,
                                    const QString& overFile, const QString& downFile, const QString& disableFile,
                                    bool keepPosition) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    // Holds its own copy of the name, since the record outlives the caller's view.
    Replacement replacement{std::string(name), folder, normalFile, overFile, downFile, disableFile, keepPosition};
    PasteControlImages(replacement);
    // Kept to be pasted again when the pictures are read at another pixel
    // ratio; a control's later replacement covers its earlier one.
    auto earlier = std::find_if(replaced_.begin(), replaced_.end(),
                                [&](const Replacement& r) { return r.name == replacement.name; });
    if (earlier != replaced_.end()) *earlier = std::move(replacement);
    else replaced_.push_back(std::move(replacement));
    Redraw(*c);
}

// Pastes into the page's shared state pictures, not into the control, so whatever else shows that
// area shows the new pixels too.
void SkinPage::PasteControlImages(const Replacement& replacement) {
    SkinControl* c = FindSkinControl(replacement.name);
    if (!c) return;
    const SkinRect r = c->main.rect;
    // With keepPosition the file is laid out like the page: a control at (120, 40) reads from
    // (120, 40) of the file. Otherwise reading starts at the file's top left corner.
    const int srcX = replacement.keepPosition ? r.left : 0;
    const int srcY = replacement.keepPosition ? r.top : 0;
    const std::filesystem::path dir(replacement.folder.toStdString());
    auto load = [&](const QString& file) -> QImage {
        const std::filesystem::path path = SkinFilePath(dir, file.toStdString());
        if (cache_) return cache_->load(path, scale_);
        // Without a shared cache a temporary one serves this single load; the image is returned by
        // value.
        PictureCache once;
        return once.load(path, scale_);
    };
    struct Target {
        StatePicture* page;
        const QString* file;
        bool isDisable;
    };
    const Target targets[] = {{&normal_, &replacement.normalFile, false},
                              {&disable_, &replacement.disableFile, true},
                              {&over_, &replacement.overFile, false},
                              {&down_, &replacement.downFile, false}};
    for (const Target& t : targets) {
        QImage image = load(*t.file);
        // The normal file stands in for a disabled picture that does not load. For the other
        // states a failed load leaves the page's picture as it was.
        if (image.isNull() && t.isDisable) image = load(replacement.normalFile);
        if (image.isNull()) continue;
        t.page->paste(r, image, srcX, srcY);
    }
}

void SkinPage::AttachControlLabel(std::string_view name, std::string_view labelName, bool show) {
    SkinControl* a = FindSkinControl(name);
    SkinControl* b = FindSkinControl(labelName);
    if (!a || !b) return;
    // The rectangle is copied, so later changes to the label's lookRect are not followed. It is
    // set even when show is false: the control then still lights up that area but draws no caption
    // there.
    a->attachedRect = b->lookRect;
    // Kept as a name and looked up at each use, so it still holds after MakeKind replaces the
    // label.
    a->attachedName = show ? b->name : std::string();
    b->visible = show;
}

}  // namespace varkel
