// The mouse routine of a skin page: area updates and clicks, hover only
// while the owner is the active window, dragging the owner by an empty spot,
// the rubber-band selection and clearing the hover when the pointer leaves.
#include "skin/skin_accessible.h"
#include "skin/skin_page.h"
#include "skin/skin_picture.h"
#include "skin/skin_pixels.h"

#include <QCoreApplication>
#include <QWindow>

#include <algorithm>

namespace varkel {
QString SkinPage::ToolTipAt(QPoint at) const {
    for (const auto& c : controls_) {
        if (!c->visible) continue;
        if (!c->toolTip.isEmpty()) {
            if (HitTest(*c, c->main.rect, at.x(), at.y())) return c->toolTip;
            continue;
        }
        // A caption that does not fit is read whole where it is drawn (a
        // label's hit area may be smaller than its text rectangle).
        const SkinRect& t = c->textRect;
        const bool onCaption = at.x() >= t.left && at.x() < t.right && at.y() >= t.top && at.y() < t.bottom;
        if (onCaption && CaptionCutOff(*c)) return c->caption;
    }
    return {};
}

void SkinPage::PictureMouseEvent(QPoint pagePos, bool buttonEvent) {
    const bool down = pointer_.leftButtonDown && pointer_.leftButtonDown();
    // A press on the picture is the user's click on this window: the window
    // system activates the window for it, but the activation may arrive
    // after the press (always so without a window manager), so a button
    // event counts as in front. Hover alone needs the active window.
    const bool front = buttonEvent || (pointer_.ownerInFront && pointer_.ownerInFront(owner_));
    // Click handlers may open menus and modal windows; they run once this
    // mouse event is over, from the event queue, so that their windows and
    // event loops never live inside the picture's mouse event delivery.
    deferClicks_ = true;
    MouseEvent(pagePos.x(), pagePos.y(), down, front);
    deferClicks_ = false;
}

void SkinPage::PointerLeft() {
    // Qt sends the leave only once no button is held, so nothing still
    // pressed on purpose is cut short here.
    bool anything = dragActive_ || captured_;
    for (const auto& c : controls_) {
        const SkinArea& a = c->main;
        anything = anything || a.over || a.pressed || a.captured;
    }
    if (anything) MouseEvent(0, 0, false, false);
}

void SkinPage::RunQueuedClick(std::size_t index) {
    if (index < controls_.size() && onClick_) onClick_(*this, controls_[index].get());
}

bool SkinPage::UpdateControl(SkinControl& c, int x, int y, bool down, bool front) {
    c.changed = c.track(x, y, down, front);
    return c.changed;
}

void SkinPage::MouseEvent(int x, int y, bool down, bool front) {
    lastMouse_ = {x, y};
    lastDown_ = down;
    lastFront_ = front;

    if (dragActive_) {
        if (!down || !front) {
            dragActive_ = false;
            if (selectionMode) FinishRubberBand();
        } else if (selectionMode) {
            UpdateRubberBand();
        } else {
            MoveOwner();
        }
        return;
    }

    if (captured_) {
        SkinControl& c = *captured_;
        if (UpdateControl(c, x, y, down, front)) {
            SetCursorFor(&c);
            DrawControl(c);
        }
        c.changed = false;
        if (!c.main.captured) captured_ = nullptr;
    } else {
        for (auto& control : controls_) {
            SkinControl& c = *control;
            if (UpdateControl(c, x, y, down, front) && !c.main.over) {
                c.changed = false;
                DrawControl(c);
            }
            if (!captured_ && c.main.captured) captured_ = &c;
        }
        // Hovered controls are drawn last, so they end up on top.
        for (auto& control : controls_) {
            if (!control->changed) continue;
            control->changed = false;
            DrawControl(*control);
        }
        SetCursorFor(nullptr);
        if (dragAllowed && down && front && !captured_) StartDrag();
    }
    FlushSkinPage(false);

    // Completed clicks. A handler may run a nested event loop or delete the
    // page, so the page is checked after each call; a queued handler is
    // dropped with its page.
    QPointer<SkinPage> alive(this);
    for (size_t i = 0; i < controls_.size(); ++i) {
        SkinControl& c = *controls_[i];
        if (!c.main.clicked) continue;
        c.main.clicked = false;
        if (!c.enabled) continue;
        const ClickContext click{lastMouse_, lastDown_, lastFront_,
                                 [this](SkinControl& target, bool checked) { CheckWithGroup(target, checked); }};
        if (!c.acceptClick(click)) continue;
        DrawControl(c);
        if (c.currentValue() >= 0) AnnounceControl(*this, c, SkinAnnounce::Value);
        if (!onClick_) continue;
        if (deferClicks_) {
            QMetaObject::invokeMethod(this, [this, i] { RunQueuedClick(i); }, Qt::QueuedConnection);
        } else {
            onClick_(*this, &c);
            if (!alive) return;
        }
    }
    FlushSkinPage(false);
}

void SkinPage::SetCursorFor(const SkinControl* control) {
    if (!picture_) return;
    bool hand = false;
    if (control) {
        hand = control->visible && control->enabled && (control->main.over || control->main.pressed);
    } else {
        for (const auto& c : controls_) {
            const SkinArea& a = c->main;
            if (c->visible && c->enabled && (a.captured || a.pressed || a.over || a.clicked)) {
                hand = true;
                break;
            }
        }
    }
    const Qt::CursorShape shape = hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (picture_->cursor().shape() != shape) picture_->setCursor(shape);
}

QPoint SkinPage::PointerOnScreen() const {
    // Taken from the pointer event in hand, never asked of the system: a
    // Wayland client learns no global pointer position.
    return PageToGlobal(lastMouse_);
}

QPoint SkinPage::PageToGlobal(QPoint pagePoint) const {
    return picture_ ? picture_->pageToGlobal(pagePoint) : pagePoint;
}

void SkinPage::StartDrag() {
    // The rubber band lives in page points; moving the owner needs screen
    // points, as the page moves with it.
    dragStart_ = selectionMode ? lastMouse_ : PointerOnScreen();
    dragActive_ = true;
    if (selectionMode || !owner_ || (pointer_.canPlaceWindows && pointer_.canPlaceWindows())) return;
    // The windowing system places windows itself: hand it the move.
    QWindow* window = owner_->window()->windowHandle();
    if (window && window->startSystemMove()) {
        dragActive_ = false;
        QCoreApplication::postEvent(owner_, new SkinOwnerMovedEvent);
    }
}

void SkinPage::MoveOwner() {
    const QPoint pos = PointerOnScreen();
    if (pos == dragStart_) return;
    if (dragAllowed && owner_) {
        QWidget* window = owner_->window();
        window->move(window->pos() + (pos - dragStart_));
        QCoreApplication::postEvent(owner_, new SkinOwnerMovedEvent);
    }
    dragStart_ = pos;
}

SkinRect SkinPage::SelectionRect() const {
    const QPoint a = dragStart_;
    const QPoint b = lastMouse_;
    return {std::max(std::min(a.x(), b.x()), 1), std::max(std::min(a.y(), b.y()), 1),
            std::min(std::max(a.x(), b.x()), picture_->pageSize().width() - 1),
            std::min(std::max(a.y(), b.y()), picture_->pageSize().height() - 1)};
}

bool SkinPage::IsSelected(const SkinControl& c, const SkinRect& s) const {
    const SkinRect& r = c.lookRect;
    const int w = r.width();
    const int h = r.height();
    if (r.left < s.left && r.left + w / 2 < s.left) return false;
    if (r.right > s.right && r.right - w / 2 > s.right) return false;
    if (r.top < s.top && r.top + h / 2 < s.top) return false;
    if (r.bottom > s.bottom && r.bottom - h / 2 > s.bottom) return false;
    return true;
}

void SkinPage::UpdateRubberBand() {
    if (!picture_ || !selectionEnabled) return;
    const SkinRect s = SelectionRect();
    const bool ctrl = pointer_.ctrlDown && pointer_.ctrlDown();
    for (auto& control : controls_) {
        SkinControl& c = *control;
        if (!c.enabled) continue;
        const bool wasChecked = c.checked;
        bool selected = IsSelected(c, s);
        // Show what the release will do: a selected checked control is shown
        // unchecked; with Ctrl it will be unchecked, so it is not hovered.
        if (c.checked && selected) {
            SetChecked(c, false);
            DrawControl(c);
            if (ctrl) selected = false;
        }
        const int px = selected ? c.main.rect.left : -1;
        const int py = selected ? c.main.rect.top : -1;
        if (UpdateControl(c, px, py, false, true)) DrawControl(c);
        c.changed = false;
        if (c.checked != wasChecked) SetChecked(c, wasChecked);
    }
    FlushSkinPage(true);
    picture_->showRubberBand(QRect(s.left, s.top, s.width(), s.height()));
}

void SkinPage::FinishRubberBand() {
    if (!picture_ || !selectionEnabled) return;
    const SkinRect s = SelectionRect();
    const bool ctrl = pointer_.ctrlDown && pointer_.ctrlDown();
    for (auto& control : controls_) {
        SkinControl& c = *control;
        if (!c.enabled) continue;
        UpdateControl(c, -1, -1, false, true);
        c.changed = false;
        if (IsSelected(c, s)) SetChecked(c, ctrl ? !c.checked : true);
        else if (!ctrl) SetChecked(c, false);
        DrawControl(c);
    }
    FlushSkinPage(true);
    if (onClick_) onClick_(*this, nullptr);
}

}  // namespace varkel
