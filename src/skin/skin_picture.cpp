#include "skin/skin_picture.h"

#include "skin/contrast.h"
#include "skin/skin_accessible.h"
#include "skin/skin_page.h"
#include "skin/window_fit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace varkel {
namespace {

// Qt converts an image of fewer pixels than this on the calling thread.
constexpr int kBandPixels = 65535;

}  // namespace

SkinPicture::SkinPicture(SkinPage& page, const QImage& backBuffer, int scale, QWidget* owner)
    : QWidget(owner), page_(&page), buffer_(backBuffer), scale_(std::max(1, scale)), fit_(WindowFit::Of(owner)) {
    setObjectName(QStringLiteral("SkinPicture"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab only: a click on the page leaves the focus where it is
    // (in a text box beside it, say).
    setFocusPolicy(Qt::TabFocus);
    InstallSkinAccessibility();
    // The page follows its window's device pixel ratio: plain pictures at
    // 1, those for twice the resolution above it.
    if (fit_)
        connect(fit_, &WindowFit::pixelRatioChanged, this, [this] {
            if (page_) page_->FollowPixelRatio();
        });
}

double SkinPicture::factor() const { return fit_ ? fit_->factor() : 1.0; }

QPoint SkinPicture::toPage(QPointF shown) const { return fit_ ? fit_->toPage(shown) : shown.toPoint(); }

QSize SkinPicture::pageSize() const { return buffer_.size() / scale_; }

QPoint SkinPicture::pageToGlobal(QPoint pagePoint) const {
    return mapToGlobal(fit_ ? fit_->toWindow(pagePoint) : pagePoint);
}

void SkinPicture::showBuffer(std::optional<QRect> area) {
    if (band_) {  // the outline is erased by showing the buffer again
        band_.reset();
        area.reset();
    }
    if (!area) update();
    else if (factor() == 1.0) update(*area);
    // Smooth scaling reaches a pixel past the area's edges.
    else update(ScaledRect(*area, factor()).adjusted(-1, -1, 1, 1));
}

void SkinPicture::showRubberBand(const QRect& band) {
    band_ = band;
    update();
}

void SkinPicture::paintEvent(QPaintEvent* event) {
    if (!page_) return;  // the page and its buffer are gone
    QPainter painter(this);
    if (scale_ != 1 || factor() != 1.0) {
        paintScaled(painter, event->rect());
        return;
    }
    // The buffer's 24-bit pixels are not a format the window's surface
    // takes as it is: handed over whole, they would be converted whole, on
    // Qt's worker threads, at every repaint. Only the part to show is
    // converted here, in bands small enough to stay on this thread, and
    // then copied as they are. The painter clips to the region to repaint.
    const QRect shown = event->rect().intersected(buffer_.rect());
    const int bandRows = std::max(1, kBandPixels / std::max(1, shown.width()));
    for (int top = shown.top(); top <= shown.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, shown.bottom() + 1 - top);
        const QImage band(buffer_.constScanLine(top) + 3 * static_cast<qsizetype>(shown.left()), shown.width(), rows,
                          buffer_.bytesPerLine(), QImage::Format_RGB888);
        painter.drawImage(QPoint(shown.left(), top), band.convertToFormat(QImage::Format_RGB32));
    }
    if (buffer_.width() < width() || buffer_.height() < height()) {
        painter.fillRect(QRect(buffer_.width(), 0, width() - buffer_.width(), height()), Qt::black);
        painter.fillRect(QRect(0, buffer_.height(), width(), height() - buffer_.height()), Qt::black);
    }
    if (band_) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*band_);
    }
    paintFocusRing(painter);
}

void SkinPicture::paintScaled(QPainter& painter, const QRect& exposed) {
    const double f = factor();
    const QSize page = pageSize();
    // The page units under the exposed pixels, whole.
    const QRect units = QRect(QPoint(static_cast<int>(std::floor(exposed.left() / f)),
                                     static_cast<int>(std::floor(exposed.top() / f))),
                              QPoint(static_cast<int>(std::ceil((exposed.right() + 1) / f)) - 1,
                                     static_cast<int>(std::ceil((exposed.bottom() + 1) / f)) - 1))
                            .intersected(QRect(QPoint(0, 0), page));
    if (units.isEmpty()) return;
    const QRect pixels(units.topLeft() * scale_, units.size() * scale_);
    if (f == 1.0) {
        // Buffer pixels land on device pixels one to one: shown in bands as
        // at natural size, each a whole number of page rows.
        const int bandRows = std::max(scale_, kBandPixels / std::max(1, pixels.width()) / scale_ * scale_);
        for (int top = pixels.top(); top <= pixels.bottom(); top += bandRows) {
            const int rows = std::min(bandRows, pixels.bottom() + 1 - top);
            const QImage band(buffer_.constScanLine(top) + 3 * static_cast<qsizetype>(pixels.left()),
                              pixels.width(), rows, buffer_.bytesPerLine(), QImage::Format_RGB888);
            QImage shown = band.convertToFormat(QImage::Format_RGB32);
            shown.setDevicePixelRatio(scale_);
            painter.drawImage(QPointF(units.left(), static_cast<double>(top) / scale_), shown);
        }
    } else {
        // Fitted to a smaller screen: one smooth scaling of the whole part,
        // so that no seams show between bands.
        const QImage part(buffer_.constScanLine(pixels.top()) + 3 * static_cast<qsizetype>(pixels.left()),
                          pixels.width(), pixels.height(), buffer_.bytesPerLine(), QImage::Format_RGB888);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target(units.left() * f, units.top() * f, units.width() * f, units.height() * f);
        painter.drawImage(target, part.convertToFormat(QImage::Format_RGB32));
    }
    if (band_) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(f == 1.0 ? *band_ : ScaledRect(*band_, f));
    }
    paintFocusRing(painter);
}

void SkinPicture::forward(QMouseEvent* event, bool buttonEvent) {
    if (page_) page_->PictureMouseEvent(toPage(event->position()), buttonEvent);
}

void SkinPicture::mousePressEvent(QMouseEvent* event) {
    if (keyUsed_) {
        keyUsed_ = false;
        updateRing(focusRing());
    }
    forward(event, true);
}
void SkinPicture::mouseMoveEvent(QMouseEvent* event) { forward(event, false); }
void SkinPicture::mouseReleaseEvent(QMouseEvent* event) { forward(event, true); }

void SkinPicture::leaveEvent(QEvent* event) {
    if (page_) page_->PointerLeft();
    QWidget::leaveEvent(event);
}

bool SkinPicture::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = page_ ? page_->ToolTipAt(toPage(help->pos())) : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

void SkinPicture::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled() && page_) page_->PointerLeft();
    QWidget::changeEvent(event);
}

}  // namespace varkel

namespace varkel {
namespace {

constexpr int kRingWidth = 2;

// The buffer pixel at the top left of page unit (x, y).
QRgb BufferPixel(const QImage& buffer, int scale, int x, int y) {
    x *= scale;
    y *= scale;
    if (!buffer.valid(x, y)) return qRgb(0, 0, 0);
    const uchar* p = buffer.constScanLine(y) + 3 * x;
    return qRgb(p[0], p[1], p[2]);
}

// The lowest contrast of `colour` against the pixels along `ring`.
double LeastContrast(const QImage& buffer, int scale, const QRect& ring, QRgb colour) {
    double least = 21.0;
    const int step = 3;
    for (int x = ring.left(); x <= ring.right(); x += step) {
        least = std::min(least, ContrastRatio(colour, BufferPixel(buffer, scale, x, ring.top())));
        least = std::min(least, ContrastRatio(colour, BufferPixel(buffer, scale, x, ring.bottom())));
    }
    for (int y = ring.top(); y <= ring.bottom(); y += step) {
        least = std::min(least, ContrastRatio(colour, BufferPixel(buffer, scale, ring.left(), y)));
        least = std::min(least, ContrastRatio(colour, BufferPixel(buffer, scale, ring.right(), y)));
    }
    return least;
}

}  // namespace

bool SkinPicture::showsFocusRing() const {
    return page_ && keyUsed_ && hasFocus() && page_->focusedControl() != nullptr;
}

QRect SkinPicture::focusRing() const {
    const SkinControl* c = page_ ? page_->focusedControl() : nullptr;
    if (!c) return {};
    const SkinRect r = DrawnArea(*c);
    return QRect(r.left, r.top, r.width(), r.height()).adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth)
        .intersected(QRect(QPoint(0, 0), pageSize()));
}

QRect SkinPicture::shownRect(const QRect& units) const {
    const double f = factor();
    return f == 1.0 ? units : ScaledRect(units, f).adjusted(-1, -1, 1, 1);
}

void SkinPicture::paintFocusRing(QPainter& painter) const {
    if (!showsFocusRing()) return;
    const QRect ring = focusRing();
    if (ring.isEmpty()) return;
    // The skin's accent is the colour it lights a caption in under the
    // pointer; where that does not stand out from the pixels around the
    // control, white or black does.
    const SkinControl& c = *page_->focusedControl();
    const PackedColour accent = c.fonts[kFontOver].colour;
    QRgb colour = qRgb(accent & 0xFF, (accent >> 8) & 0xFF, (accent >> 16) & 0xFF);
    if (LeastContrast(buffer_, scale_, ring, colour) < kMarkContrast) {
        const QRgb white = qRgb(255, 255, 255);
        const QRgb black = qRgb(0, 0, 0);
        colour = LeastContrast(buffer_, scale_, ring, white) >= LeastContrast(buffer_, scale_, ring, black) ? white : black;
    }
    painter.setPen(QPen(QColor(colour), kRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF shown = factor() == 1.0 ? QRectF(ring) : QRectF(ScaledRect(ring, factor()));
    painter.drawRect(shown.adjusted(kRingWidth / 2.0, kRingWidth / 2.0, -kRingWidth / 2.0, -kRingWidth / 2.0));
}

bool SkinPicture::coveredBySibling() const {
    const QWidget* parent = parentWidget();
    if (!parent) return false;
    const QObjectList& siblings = parent->children();
    const auto self = siblings.indexOf(const_cast<SkinPicture*>(this));
    for (auto i = self + 1; i < siblings.size(); ++i) {
        const auto* other = qobject_cast<const SkinPicture*>(siblings[i]);
        if (other && other->isVisible() && other->geometry().contains(geometry())) return true;
    }
    return false;
}

void SkinPicture::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (byKey && (!page_ || coveredBySibling() || page_->WorkedControls().empty())) {
        // Nothing of this page is shown or worked: the focus goes on.
        QWidget::focusNextPrevChild(reason == Qt::TabFocusReason);
        return;
    }
    if (!page_) return;
    if (byKey || reason == Qt::ShortcutFocusReason) keyUsed_ = true;
    if (byKey) page_->SetFocusedControl(nullptr);
    if (!page_->focusedControl()) page_->MoveFocus(reason != Qt::BacktabFocusReason);
    else if (SkinControl* c = page_->focusedControl()) AnnounceControl(*page_, *c, SkinAnnounce::Focus);
    updateRing(focusRing());
}

void SkinPicture::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool SkinPicture::focusNextPrevChild(bool next) {
    if (page_ && hasFocus()) {
        const QRect before = focusRing();
        if (page_->MoveFocus(next)) {
            keyUsed_ = true;
            updateRing(before);
            updateRing(focusRing());
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void SkinPicture::focusNextPage() {
    // The pages of the window that are shown, in the order they were made:
    // on the main window the profile column and commands, the page in front
    // and the keyboard picture.
    QList<SkinPicture*> pages;
    for (QObject* child : window()->findChildren<SkinPicture*>()) {
        auto* picture = static_cast<SkinPicture*>(child);
        if (picture->isVisible() && picture->isEnabled() && !picture->coveredBySibling() && picture->page_ &&
            !picture->page_->WorkedControls().empty())
            pages.append(picture);
    }
    if (pages.size() < 2) return;
    const auto self = pages.indexOf(this);
    SkinPicture* next = pages[(self + 1) % pages.size()];
    next->keyUsed_ = true;
    next->setFocus(Qt::ShortcutFocusReason);
}

void SkinPicture::keyPressEvent(QKeyEvent* event) {
    SkinControl* c = page_ ? page_->focusedControl() : nullptr;
    const int key = event->key();
    if (key == Qt::Key_F6 && event->modifiers() == Qt::NoModifier) {
        focusNextPage();
        return;
    }
    if (!c) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool repaint = !keyUsed_;
    keyUsed_ = true;
    if (repaint) updateRing(focusRing());
    switch (key) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!event->isAutoRepeat()) page_->PressControl(*c);
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The thumb moves the way the arrow points.
            int delta = key == Qt::Key_Right || key == Qt::Key_Up ? 1 : -1;
            if (const auto* slider = dynamic_cast<const SliderControl*>(c); slider && slider->reversed) delta = -delta;
            const QRect before = focusRing();
            page_->StepControl(*c, delta);
            updateRing(before);
            updateRing(focusRing());
            return;
        }
        default: QWidget::keyPressEvent(event);  // Escape and the rest go to the window
    }
}

}  // namespace varkel
