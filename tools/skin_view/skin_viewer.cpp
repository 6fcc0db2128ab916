/*
 * Shows one skin page in a frameless window and lets its control states be tried out by mouse and
 * keyboard. open must succeed first: it creates the page, connects clicks to the output stream and
 * installs an event filter on the page's picture. From then on right and middle presses arrive
 * through eventFilter and keys through keyPressEvent; both find a control with controlAt and
 * change it through the page. Before open, warnings returns an empty list and the control lookups
 * return null.
 */
#include "skin_viewer.h"

#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>

namespace varkel::skinview {

// The stream is used for as long as clicks can arrive, so it must outlive the viewer.
SkinViewer::SkinViewer(std::ostream& clicks, ViewerOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint), clicks_(clicks), options_(options) {
    setFocusPolicy(Qt::StrongFocus);
}

// The filter is removed and the page released while the viewer's members still exist, because the
// page's click handler captures this and writes to clicks_.
SkinViewer::~SkinViewer() {
    if (watchedPicture_) watchedPicture_->removeEventFilter(this);
    page_.reset();
}

bool SkinViewer::open(const QString& descriptionPath, QString& error) {
    const QFileInfo info(descriptionPath);
    if (!info.isFile()) {
        error = QStringLiteral("no skin description at ") + descriptionPath;
        return false;
    }
    const QString folder = info.absolutePath() + QLatin1Char('/');
    // A null control stands for a finished selection and prints "(selection)". std::endl flushes
    // after each line, so a program reading through a pipe sees clicks as they happen.
    auto onClick = [this](SkinPage&, SkinControl* control) {
        if (control) clicks_ << control->name << std::endl;
        else clicks_ << "(selection)" << std::endl;
    };
    page_ = SkinPage::CreateSkinPage(folder, info.fileName(), this, onClick, 0, 0);
    if (!page_) {
        error = QStringLiteral("cannot read ") + descriptionPath;
        return false;
    }
    page_->selectionMode = options_.selection;
    page_->selectionEnabled = options_.selection;
    page_->FitOwnerToSkin(SkinRect{}, 0xFFFFFF);
    if (options_.showNames) {
        for (const auto& control : page_->controls())
            page_->SetControlText(control->name, QString::fromStdString(control->name), {7, 0, 0xFFFFFF}, {.align = TextAlign::Centre, .wrap = true});
    }
    if (QWidget* picture = page_->picture()) {
        // Mouse presses go to the picture widget, not to this window, so the filter is what lets
        // the viewer see them first.
        picture->installEventFilter(this);
        watchedPicture_ = picture;
    }
    page_->RedrawSkinPage();
    return true;
}

SkinControl* SkinViewer::controlAt(QPoint p) const {
    if (!page_) return nullptr;
    // The first visible match in list order wins where controls overlap. Right and bottom edges
    // are exclusive: left 10 and right 50 cover x from 10 to 49. Disabled controls are matched
    // too, otherwise they could not be enabled again by pointing at them.
    for (const auto& control : page_->controls()) {
        const SkinRect& r = control->lookRect;
        if (control->visible && p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom)
            return control.get();
    }
    return nullptr;
}

// Key events carry no mouse position, so the cursor is read at the time of the call and mapped
// into the picture's coordinates, the same ones eventFilter passes to controlAt.
SkinControl* SkinViewer::controlUnderCursor() const {
    if (!page_ || !page_->picture()) return nullptr;
    return controlAt(page_->picture()->mapFromGlobal(QCursor::pos()));
}

void SkinViewer::toggleChecked(SkinControl& control) {
    page_->SetControlChecked(control.name, !control.checked);
}

void SkinViewer::toggleEnabled(SkinControl& control) {
    page_->SetControlEnabled(control.name, !control.enabled);
}

QStringList SkinViewer::warnings() const {
    QStringList out;
    if (!page_) return out;
    const struct {
        const char* key;
        const QImage& image;
    } images[] = {{"Normal", page_->normalImage()}, {"Over", page_->overImage()}, {"Down", page_->downImage()},
                  {"Disable", page_->disableImage()}, {"Mask", page_->maskImage()}};
    for (const auto& i : images)
        if (i.image.isNull()) out << QStringLiteral("no %1 image").arg(QLatin1String(i.key));
    // Sizes are compared only when both images exist, so a missing Normal image is reported once
    // as missing and does not also produce a size warning for each of the others.
    const QImage& normal = page_->normalImage();
    for (const auto& i : images)
        if (!i.image.isNull() && !normal.isNull() && i.image.size() != normal.size())
            out << QStringLiteral("%1 image is not the size of the Normal image").arg(QLatin1String(i.key));
    for (int t = 0; t < 8; ++t)
        if (page_->thumbImage(t).isNull()) out << QStringLiteral("slider thumb %1 missing").arg(t);
    return out;
}

void SkinViewer::keyPressEvent(QKeyEvent* event) {
    // Null when the cursor is over no control; C and D then do nothing, but the key still counts
    // as handled. Keys not listed below go on to QWidget.
    SkinControl* control = controlUnderCursor();
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Q:
            close();
            return;
        case Qt::Key_C:
            if (control) toggleChecked(*control);
            return;
        case Qt::Key_D:
            if (control) toggleEnabled(*control);
            return;
        case Qt::Key_R:
            // Back to the resting look: nothing checked, everything enabled.
            if (page_) {
                for (const auto& c : page_->controls()) {
                    page_->SetControlChecked(c->name, false);
                    page_->SetControlEnabled(c->name, true);
                }
            }
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool SkinViewer::eventFilter(QObject* watched, QEvent* event) {
    // The type is checked before the cast to QMouseEvent, which holds only for mouse events.
    if (page_ && watched == watchedPicture_.data() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        SkinControl* control = controlAt(mouse->position().toPoint());
        if (control && mouse->button() == Qt::RightButton) {
            if (mouse->modifiers() & Qt::ShiftModifier) toggleEnabled(*control);
            else toggleChecked(*control);
            // Returning true ends delivery, so the picture never receives a press that toggled a
            // look. Left presses, and any press on empty space, fall through and reach it for
            // clicking, dragging and selecting.
            return true;
        }
        if (control && mouse->button() == Qt::MiddleButton) {
            toggleEnabled(*control);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace varkel::skinview
