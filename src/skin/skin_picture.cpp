#include "skin/skin_picture.h"

#include "skin/skin_page.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>

#include <algorithm>

namespace varkel {
namespace {

// Qt converts an image of fewer pixels than this on the calling thread.
constexpr int kBandPixels = 65535;

}  // namespace

SkinPicture::SkinPicture(SkinPage& page, const QImage& backBuffer, QWidget* owner)
    : QWidget(owner), page_(&page), buffer_(backBuffer) {
    setObjectName(QStringLiteral("SkinPicture"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void SkinPicture::showBuffer(std::optional<QRect> area) {
    if (band_) {  // the outline is erased by showing the buffer again
        band_.reset();
        area.reset();
    }
    if (area) update(*area);
    else update();
}

void SkinPicture::showRubberBand(const QRect& band) {
    band_ = band;
    update();
}

void SkinPicture::paintEvent(QPaintEvent* event) {
    if (!page_) return;  // the page and its buffer are gone
    QPainter painter(this);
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

void SkinPicture::forward(QMouseEvent* event, bool buttonEvent) {
    if (page_) page_->PictureMouseEvent(event->position().toPoint(), buttonEvent);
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
    const QString tip = page_ ? page_->ToolTipAt(help->pos()) : QString();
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
