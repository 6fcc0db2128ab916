/*
 * Presents a skin page's picture to Qt's accessibility as a grouping with one child per listed
 * control. Once the factory is installed, Qt gets a picture interface from it, which makes child
 * interfaces on demand, registers them with Qt and remembers their ids by the control's place on
 * the page. A child stores no control state: it looks its control up again for each question and
 * passes actions on to the page. Announcements find the child by the same route and send Qt an
 * event about it.
 */
#include "skin/skin_accessible.h"

#include "skin/skin_kinds.h"
#include "skin/skin_page.h"
#include "skin/skin_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <map>

namespace varkel {
namespace {

// The role a control's kind plays among standard widgets.
QAccessible::Role RoleOf(const SkinControl& c) {
    // A check control in a radio group is a radio button: group 0 gives RadioButton, group -1
    // gives CheckBox.
    if (const auto* check = dynamic_cast<const CheckControl*>(&c))
        return check->group >= 0 ? QAccessible::RadioButton : QAccessible::CheckBox;
    if (dynamic_cast<const SliderControl*>(&c)) return QAccessible::Slider;
    if (dynamic_cast<const NumberControl*>(&c)) return QAccessible::SpinBox;
    return QAccessible::Button;
}

// The other kinds answer -1 from currentValue(), which must not be read out as a value, so the
// value text and the value interface are offered only where this holds.
bool HasValue(const SkinControl& c) {
    return dynamic_cast<const SliderControl*>(&c) || dynamic_cast<const NumberControl*>(&c);
}

// One control of a page. It holds the control by its place on the page,
// which stays the same when the window code makes the control another kind.
class SkinControlAccessible : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleValueInterface {
public:
    SkinControlAccessible(SkinPicture* picture, int index) : picture_(picture), index_(index) {}

    SkinPage* page() const { return picture_ ? picture_->page() : nullptr; }
    // Looked up afresh for each question, because the page may replace the object at this place.
    // Null once the picture or its page is gone or the place is out of range; callers check for
    // that and do not keep the pointer.
    SkinControl* control() const {
        SkinPage* p = page();
        if (!p || index_ < 0 || index_ >= static_cast<int>(p->controls().size())) return nullptr;
        return p->controls()[static_cast<size_t>(index_)].get();
    }
    int index() const { return index_; }

    bool isValid() const override { return control() != nullptr; }
    // A control is no QObject, so Qt knows this interface only by the id it was registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return picture_ ? picture_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(picture_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    // False for a listed control that is only a text of the page; role, state and interfaces all
    // branch on this.
    bool worked() const {
        const SkinControl* c = control();
        if (!c) return false;
        const auto list = page()->WorkedControls();
        return std::find(list.begin(), list.end(), c) != list.end();
    }

    QString text(QAccessible::Text t) const override {
        const SkinControl* c = control();
        if (!c) return {};
        switch (t) {
            case QAccessible::Name: return page()->AccessibleName(*c);
            case QAccessible::Description:
                // Left empty when the tooltip already serves as the name, so that a reader does
                // not say it twice.
                return c->toolTip != page()->AccessibleName(*c) ? c->toolTip : QString();
            case QAccessible::Value: return HasValue(*c) ? QString::number(c->currentValue()) : QString();
            default: return {};
        }
    }

    QRect rect() const override {
        const SkinControl* c = control();
        if (!c || !picture_) return {};
        // The slant counts as part of the control: a look from 10 to 50 across with slantX -6 is
        // reported from 4 to 50.
        const SkinRect r = DrawnArea(*c);
        return {picture_->pageToGlobal(QPoint(r.left, r.top)), picture_->pageToGlobal(QPoint(r.right, r.bottom))};
    }

    QAccessible::Role role() const override {
        const SkinControl* c = control();
        if (!c) return QAccessible::NoRole;
        return worked() ? RoleOf(*c) : QAccessible::StaticText;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const SkinControl* c = control();
        if (!c) return s;
        // Set before the early return below, since texts can be hidden or covered as well.
        s.invisible = !c->visible || !picture_->isVisible() || picture_->coveredBySibling();
        if (!worked()) {
            s.readOnly = true;
            return s;
        }
        s.disabled = !page()->IsWorkable(*c);
        s.focusable = true;
        // The page remembers its focused control even while the picture lacks the keyboard focus,
        // so both are needed.
        s.focused = picture_->hasFocus() && page()->focusedControl() == c;
        if (dynamic_cast<const CheckControl*>(c)) {
            s.checkable = true;
            s.checked = c->checked;
        } else {
            // The other kinds report being held down by the mouse instead of a latched state.
            s.pressed = c->main.pressed;
        }
        return s;
    }

    // The result is a void pointer, so each cast must first move to the base class asked for; a
    // plain "this" would point at the wrong part of the object. Texts offer neither interface.
    void* interface_cast(QAccessible::InterfaceType type) override {
        const SkinControl* c = control();
        if (!c || !worked()) return nullptr;
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && HasValue(*c)) return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // --- Actions: each does what the mouse or the keyboard does ------------
    QStringList actionNames() const override {
        const SkinControl* c = control();
        if (!c) return {};
        if (HasValue(*c)) return {increaseAction(), decreaseAction(), setFocusAction()};
        if (dynamic_cast<const CheckControl*>(c)) return {toggleAction(), setFocusAction()};
        return {pressAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        SkinControl* c = control();
        // Names this kind does not offer are refused here, so only press and toggle can reach the
        // last branch.
        if (!c || !actionNames().contains(action)) return;
        SkinPage& p = *page();
        if (action == setFocusAction()) {
            // Both steps are needed: state() reports focus only when the picture has it and the
            // page names this control.
            picture_->setFocus(Qt::OtherFocusReason);
            p.SetFocusedControl(c);
        } else if (action == increaseAction()) {
            p.StepControl(*c, 1);
        } else if (action == decreaseAction()) {
            p.StepControl(*c, -1);
        } else {
            p.PressControl(*c);
        }
    }

    // --- Value of sliders and number controls ------------------------------
    QVariant currentValue() const override {
        const SkinControl* c = control();
        return c ? QVariant(c->currentValue()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        if (SkinControl* c = control()) page()->SetControlValue(*c, value.toInt());
    }
    QVariant maximumValue() const override {
        const SkinControl* c = control();
        // A dynamic_cast of null gives null, so a control that is gone falls through to the empty
        // answer, as do kinds without a range.
        if (const auto* s = dynamic_cast<const SliderControl*>(c)) return s->maximum;
        if (const auto* n = dynamic_cast<const NumberControl*>(c)) return n->maximum;
        return {};
    }
    QVariant minimumValue() const override {
        const SkinControl* c = control();
        if (const auto* s = dynamic_cast<const SliderControl*>(c)) return s->minimum;
        if (const auto* n = dynamic_cast<const NumberControl*>(c)) return n->minimum;
        return {};
    }
    // Matches the step of 1 that the increase and decrease actions take.
    QVariant minimumStepSize() const override { return 1; }

private:
    // Clears itself when the widget is destroyed, so an interface that outlives it answers as
    // invalid.
    QPointer<SkinPicture> picture_;
    int index_;
};

// A page's picture: a panel named after its window, holding the page's
// controls and texts.
class SkinPictureAccessible : public QAccessibleWidget {
public:
    explicit SkinPictureAccessible(SkinPicture* picture) : QAccessibleWidget(picture, QAccessible::Grouping) {}
    ~SkinPictureAccessible() override {
        // The children have no QObject whose end would make Qt drop them, so they are unregistered
        // and deleted here.
        for (const auto& [index, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    SkinPicture* picture() const { return static_cast<SkinPicture*>(widget()); }
    // The order of this list is the children's numbering; childCount, child and indexOfChild must
    // all use it to agree. It is asked from the page anew on each call.
    std::vector<SkinControl*> listed() const {
        SkinPage* page = picture()->page();
        return page ? page->ReadControls() : std::vector<SkinControl*>{};
    }

    // The interface of `control`, made at the first question; null for a
    // control a screen reader does not list.
    QAccessibleInterface* childFor(const SkinControl& control) const {
        SkinPage* page = picture()->page();
        if (!page) return nullptr;
        // This is the place among all the page's controls, not the child number. If the control at
        // place 0 is not listed, the one at place 1 is child 0 but is still kept under 1, so its
        // id survives changes to the list.
        const int index = page->IndexOfControl(control);
        if (index < 0) return nullptr;
        // An interface already made is handed out again without consulting the list, so a control
        // keeps one id.
        if (const auto found = ids_.find(index); found != ids_.end())
            return QAccessible::accessibleInterface(found->second);
        const auto list = listed();
        if (std::find(list.begin(), list.end(), &control) == list.end()) return nullptr;
        auto* made = new SkinControlAccessible(picture(), index);
        // Registering hands the interface to Qt, which keeps it until the destructor gives the id
        // back.
        ids_[index] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    int childCount() const override { return static_cast<int>(listed().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto list = listed();
        if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
        return childFor(*list[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* mine = dynamic_cast<const SkinControlAccessible*>(child);
        // An interface of another kind or of another page's control is not a child here.
        if (!mine || mine->page() != picture()->page()) return -1;
        const auto list = listed();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == mine->control()) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = picture()->globalToPage(QPoint(x, y));
        // The first hit in list order wins. The look rectangle is tested rather than the main
        // area, which may have shrunk to the caption.
        for (SkinControl* c : listed())
            if (HitTest(*c, c->lookRect, at.x(), at.y())) return childFor(*c);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        SkinPage* page = picture()->page();
        // Without the keyboard focus no child is reported, whatever control the page remembers.
        if (!page || !picture()->hasFocus()) return nullptr;
        const SkinControl* c = page->focusedControl();
        return c ? childFor(*c) : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (picture()->coveredBySibling()) s.invisible = true;  // another page lies over it
        return s;
    }
    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // An unnamed picture takes its window's accessible name, or failing that the window title.
        if (t == QAccessible::Name && s.isEmpty()) s = picture()->window()->accessibleName();
        if (t == QAccessible::Name && s.isEmpty()) s = picture()->window()->windowTitle();
        return s;
    }

private:
    // Mutable because Qt's const questions create the children.
    mutable std::map<int, QAccessible::Id> ids_;  // by the control's place on the page
};

QAccessibleInterface* SkinInterfaceFactory(const QString& className, QObject* object) {
    // Qt offers an object's class name and then those of its base classes; null leaves the object
    // to other factories or Qt's own interface.
    if (className == QLatin1String(SkinPicture::staticMetaObject.className()))
        if (auto* picture = qobject_cast<SkinPicture*>(object)) return new SkinPictureAccessible(picture);
    return nullptr;
}

}  // namespace

void InstallSkinAccessibility() {
    // A static local is initialised once, even with several threads, so repeated calls add no
    // second factory.
    static const bool installed = [] {
        QAccessible::installFactory(SkinInterfaceFactory);
        return true;
    }();
    (void)installed;
}

void AnnounceControl(const SkinPage& page, const SkinControl& control, SkinAnnounce what) {
    if (!QAccessible::isActive()) return;
    QWidget* picture = page.picture();
    if (!picture) return;
    // Asking Qt creates the picture's interface if there is none yet. If another factory answered,
    // the cast gives null and nothing is announced.
    auto* owner = dynamic_cast<SkinPictureAccessible*>(QAccessible::queryAccessibleInterface(picture));
    QAccessibleInterface* child = owner ? owner->childFor(control) : nullptr;
    if (!child) return;
    switch (what) {
        case SkinAnnounce::Focus: {
            // A page may change its focused control while the keyboard focus is elsewhere;
            // announcing that would draw the reader away.
            if (!picture->hasFocus()) return;
            QAccessibleEvent event(child, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
            return;
        }
        case SkinAnnounce::Checked:
        case SkinAnnounce::Enabled: {
            // The flags name what changed, not the new value: unchecking also sets checked here,
            // and enabling sets disabled. The listener then reads the present value from state(),
            // so the control must be changed before this call.
            QAccessible::State changed;
            if (what == SkinAnnounce::Checked) changed.checked = true;
            else changed.disabled = true;
            QAccessibleStateChangeEvent event(child, changed);
            QAccessible::updateAccessibility(&event);
            return;
        }
        case SkinAnnounce::Value: {
            // The event carries the new value itself, so the control must already hold it.
            QAccessibleValueChangeEvent event(child, control.currentValue());
            QAccessible::updateAccessibility(&event);
            return;
        }
        case SkinAnnounce::Name: {
            QAccessibleEvent event(child, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
            return;
        }
    }
}

// The covered pages are reported hidden before the new one is shown, so the last event concerns
// the page in front. Entries of the list must not be null, as only the shown page is checked.
void AnnouncePageToFront(QWidget* shown, const std::vector<QWidget*>& covered) {
    if (!QAccessible::isActive() || !shown) return;
    for (QWidget* page : covered) {
        QAccessibleEvent hidden(page, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
    QAccessibleEvent event(shown, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

}  // namespace varkel
