#include "skin/skin_picture.h"

#include "skin/skin_page.h"
#include "skin/window_fit.h"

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
}

void SkinPicture::forward(QMouseEvent* event, bool buttonEvent) {
    if (page_) page_->PictureMouseEvent(toPage(event->position()), buttonEvent);
}

void SkinPicture::mousePressEvent(QMouseEvent* event) { forward(event, true); }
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
