// How the keyboard and screen readers work a skin page: which controls the
// user works and in what order, what each is called, the control with the
// keyboard focus, and presses and steps that do what a click does.
#include "skin/skin_accessible.h"
#include "skin/skin_kinds.h"
#include "skin/skin_page.h"
#include "skin/skin_picture.h"

#include <QColor>

#include <algorithm>

namespace varkel {
namespace {

// A control can be visible yet have nothing to hit: ApplyCaption empties main.rect when a
// caption-fitted control gets an empty text, and WorkedControls then leaves it out.
bool IsHit(const SkinControl& c) { return c.main.rect.width() > 0 && c.main.rect.height() > 0; }

QString Trimmed(const QString& text) { return text.simplified(); }

// Top to bottom; controls whose tops lie within the first one's height make
// a row, read left to right.
void SortInReadingOrder(std::vector<SkinControl*>& controls) {
    // Stable sorts keep controls with equal edges in the order they came in, so the reading order
    // does not change from call to call.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const SkinControl* a, const SkinControl* b) { return a->lookRect.top < b->lookRect.top; });
    auto rowStart = controls.begin();
    while (rowStart != controls.end()) {
        const SkinRect& first = (*rowStart)->lookRect;
        // A row reaches half the first control's height down. With a top of 100 and a height of 20
        // rowEnd is 110: a top of 109 joins the row, 110 starts the next. The minimum of 1 keeps
        // the first control inside its own row even at zero height, so next always moves past
        // rowStart and the loop ends.
        const int rowEnd = first.top + std::max(1, first.height() / 2);
        auto next = std::find_if(rowStart, controls.end(),
                                 [rowEnd](const SkinControl* c) { return c->lookRect.top >= rowEnd; });
        std::stable_sort(rowStart, next,
                         [](const SkinControl* a, const SkinControl* b) { return a->lookRect.left < b->lookRect.left; });
        rowStart = next;
    }
}

}  // namespace

// Tries the sources from most to least specific and takes the first that is not blank. An empty
// result matters to WorkedControls, which drops a plain control without a name.
QString SkinPage::AccessibleName(const SkinControl& c) const {
    if (QString name = Trimmed(c.accessibleName); !name.isEmpty()) return name;
    if (QString name = Trimmed(c.caption); !name.isEmpty()) return name;
    if (!c.attachedName.empty())
        if (const SkinControl* label = FindSkinControl(c.attachedName))
            if (QString name = Trimmed(label->caption); !name.isEmpty()) return name;
    if (const SkinControl* label = FindSkinControl(c.name + " Caption"))
        if (QString name = Trimmed(label->caption); !name.isEmpty()) return name;
    if (QString name = Trimmed(c.toolTip); !name.isEmpty()) return name;
    // A colour cell is named by the colour it shows.
    if (const auto* cell = dynamic_cast<const ColourCell*>(&c)) {
        const PackedColour v = cell->colour;
        // Red sits in the low byte, so 0x00332211 reads as "#112233".
        return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF).name().toUpper();
    }
    return {};
}

// A label is neither listed by WorkedControls nor accepted by IsWorkable, but with a caption it
// still turns up in PageTexts.
void SkinPage::MarkControlLabel(std::string_view name) {
    if (SkinControl* c = FindSkinControl(name)) c->label = true;
}

void SkinPage::SetControlAccessibleName(std::string_view name, const QString& text) {
    SkinControl* c = FindSkinControl(name);
    if (!c || c->accessibleName == text) return;
    c->accessibleName = text;
    AnnounceControl(*this, *c, SkinAnnounce::Name);
}

// Disabled controls stay in the list, so the focus can rest on one; IsWorkable is what refuses to
// work it. The pointers are borrowed from controls_ and do not outlive a MakeKind that replaces
// their control.
std::vector<SkinControl*> SkinPage::WorkedControls() const {
    std::vector<SkinControl*> worked;
    for (const auto& control : controls_) {
        SkinControl& c = *control;
        if (!c.visible || !IsHit(c) || c.label) continue;
        const bool plain = dynamic_cast<const PushControl*>(&c) != nullptr;
        // Such a control serves as the name of another one, which AccessibleName finds by adding "
        // Caption" to that control's name.
        if (c.name.find("Caption") != std::string::npos) continue;
        // Two controls attached to each other light up as one: the one
        // without a caption of its own is the other's area.
        if (!c.attachedName.empty() && Trimmed(c.caption).isEmpty())
            if (const SkinControl* twin = FindSkinControl(c.attachedName))
                if (twin->attachedName == c.name && twin->visible && !Trimmed(twin->caption).isEmpty()) continue;
        // A plain control nothing names is a picture of the page.
        if (plain && AccessibleName(c).isEmpty()) continue;
        worked.push_back(&c);
    }
    SortInReadingOrder(worked);
    return worked;
}

std::vector<SkinControl*> SkinPage::PageTexts() const {
    std::vector<SkinControl*> texts;
    const std::vector<SkinControl*> worked = WorkedControls();
    for (const auto& control : controls_) {
        SkinControl& c = *control;
        if (!c.visible || Trimmed(c.caption).isEmpty()) continue;
        // Leaving out the worked controls keeps the two lists disjoint, so ReadControls can join
        // them without duplicates.
        if (std::find(worked.begin(), worked.end(), &c) != worked.end()) continue;
        texts.push_back(&c);
    }
    SortInReadingOrder(texts);
    return texts;
}

std::vector<SkinControl*> SkinPage::ReadControls() const {
    std::vector<SkinControl*> all = WorkedControls();
    const std::vector<SkinControl*> texts = PageTexts();
    all.insert(all.end(), texts.begin(), texts.end());
    // Both lists are sorted already, but rows are formed from whichever control comes first, so
    // the joined list has to be grouped anew.
    SortInReadingOrder(all);
    return all;
}

// Compares identity, not names. The index outlasts the object: MakeKind puts a replacement into
// the same slot, which is why the focus and queued clicks are kept as indices.
int SkinPage::IndexOfControl(const SkinControl& control) const {
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].get() == &control) return static_cast<int>(i);
    return -1;
}

// A hidden control gives nullptr while focused_ keeps its index, so the focus is back once the
// control is shown again.
SkinControl* SkinPage::focusedControl() const {
    if (focused_ < 0 || focused_ >= static_cast<int>(controls_.size())) return nullptr;
    SkinControl* c = controls_[focused_].get();
    return c->visible ? c : nullptr;
}

void SkinPage::SetFocusedControl(SkinControl* control) {
    const int index = control ? IndexOfControl(*control) : -1;
    if (index == focused_) return;
    focused_ = index;
    if (picture_) picture_->update();
    if (control) AnnounceControl(*this, *control, SkinAnnounce::Focus);
}

// Returns false at either end and leaves the focus where it is; it does not wrap round.
bool SkinPage::MoveFocus(bool forward) {
    const std::vector<SkinControl*> worked = WorkedControls();
    if (worked.empty()) return false;
    const auto at = std::find(worked.begin(), worked.end(), focusedControl());
    // Reached when nothing is focused or the focused control is no longer worked: forward enters
    // at the first control, backward at the last.
    if (at == worked.end()) {
        SetFocusedControl(forward ? worked.front() : worked.back());
        return true;
    }
    if (forward ? at + 1 == worked.end() : at == worked.begin()) return false;
    SetFocusedControl(forward ? *(at + 1) : *(at - 1));
    return true;
}

bool SkinPage::IsWorkable(const SkinControl& c) const {
    return c.enabled && c.visible && !c.label && (!picture_ || picture_->isEnabled());
}

// The handler runs from the event loop, after the caller has finished its own changes. Qt drops
// the queued call if the page is destroyed before then.
void SkinPage::QueueClick(SkinControl& control) {
    const int index = IndexOfControl(control);
    if (index < 0 || !onClick_) return;
    QMetaObject::invokeMethod(this, [this, index] { RunQueuedClick(static_cast<std::size_t>(index)); },
                              Qt::QueuedConnection);
}

bool SkinPage::PressControl(SkinControl& c) {
    if (!IsWorkable(c)) return false;
    // A key press has no mouse position, so the middle of the hit area stands in: a rectangle from
    // (10, 40) to (30, 60) gives (20, 50).
    const SkinRect& r = c.main.rect;
    const ClickContext click{QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), false, true,
                             [this](SkinControl& target, bool checked) { CheckWithGroup(target, checked); }};
    // The control changes its state here, so this comes before the redraw; a refused click neither
    // draws nor queues anything.
    if (!c.acceptClick(click)) return false;
    Redraw(c);
    QueueClick(c);
    return true;
}

bool SkinPage::SetControlValue(SkinControl& c, int value) {
    if (!IsWorkable(c)) return false;
    if (auto* number = dynamic_cast<NumberControl*>(&c)) {
        // A number refuses what lies outside its range, while a slider clamps it. At 8 in a range
        // of 0 to 10, a step of 5 leaves a number at 8 and takes a slider to 10. An unchanged
        // value returns false for both, without a click.
        if (value < number->minimum || value > number->maximum || value == number->value) return false;
        number->setValue(value, {});
    } else if (auto* slider = dynamic_cast<SliderControl*>(&c)) {
        if (slider->minimum >= slider->maximum) return false;
        value = ClampToRange(value, slider->minimum, slider->maximum);
        if (value == slider->value) return false;
        slider->setValue(value);
    } else {
        return false;
    }
    Redraw(c);
    AnnounceControl(*this, c, SkinAnnounce::Value);
    QueueClick(c);
    return true;
}

bool SkinPage::StepControl(SkinControl& c, int delta) {
    if (!IsWorkable(c)) return false;
    if (dynamic_cast<NumberControl*>(&c) || dynamic_cast<SliderControl*>(&c))
        return SetControlValue(c, c.currentValue() + delta);
    // A negative group means the control belongs to none, so there is nothing to step through.
    if (c.group < 0 || !dynamic_cast<CheckControl*>(&c)) return false;
    // The arrows go round the members of a radio group, as in a standard
    // group of radio buttons, and check the one they reach.
    std::vector<SkinControl*> members;
    for (SkinControl* other : WorkedControls())
        if (other->group == c.group && dynamic_cast<CheckControl*>(other) && IsWorkable(*other))
            members.push_back(other);
    // A control can be workable and still not be listed, for instance with an empty hit area;
    // there is then no place to step from.
    const auto at = std::find(members.begin(), members.end(), &c);
    if (members.size() < 2 || at == members.end()) return false;
    const auto count = static_cast<long>(members.size());
    // In C++ the remainder of a negative number is negative, hence the added count. With three
    // members, -1 from the first gives (-1 + 3) % 3 = 2, the last, and +1 from the last gives 0.
    const long next = (((at - members.begin()) + delta) % count + count) % count;
    SkinControl& target = *members[static_cast<size_t>(next)];
    // The focus moves first and stays on the target even when the press is refused.
    SetFocusedControl(&target);
    return PressControl(target);
}

}  // namespace varkel
