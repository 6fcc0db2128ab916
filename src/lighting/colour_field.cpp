/*
 * Two colour pickers, one for hue by saturation and one for value, turn mouse and key input into
 * changes of an HSV colour. The shared base holds the colour and a cached gradient image, while
 * the subclasses map points to their own axes and back. User input runs through pickAt and pick to
 * setColour and then the signal; a direct setColour moves the marker silently. The gradient is
 * rendered on a resize or when imageDependsOn asks for it, and the marker is painted over it each
 * time.
 */
#include "lighting/colour_field.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varkel {

namespace {

constexpr int kMarkerRadius = 5;

// Position `x` of `extent` pixels as a fraction 0..1 of the axis.
double Fraction(int x, int extent) { return extent > 1 ? std::clamp(x, 0, extent - 1) / double(extent - 1) : 0.0; }
// Inverse of Fraction: with 256 pixels, pixel 51 gives 51 / 255 = 0.2, and 0.2 rounds back to
// pixel 51. An extent of 0 or 1 gives pixel 0.
int PixelOf(double fraction, int extent) {
    return extent > 1 ? static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * (extent - 1))) : 0;
}

// Red is the low byte, so 0x00336699 is stored as 0x99, 0x66, 0x33, the byte order of
// Format_RGB888.
void StoreRgb(uchar* pixel, uint32_t packed) {
    pixel[0] = static_cast<uchar>(packed & 0xFF);
    pixel[1] = static_cast<uchar>((packed >> 8) & 0xFF);
    pixel[2] = static_cast<uchar>((packed >> 16) & 0xFF);
}

}  // namespace

ColourAxesWidget::ColourAxesWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    // Qt then leaves the background unerased, so paintEvent must cover the whole widget, which the
    // widget-sized image does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void ColourAxesWidget::setColour(const HsvColour& colour) {
    if (colour == colour_) return;
    const HsvColour before = colour_;
    // Must come before updateImage, because imageDependsOn compares the old colour with colour_.
    colour_ = colour;
    updateImage(before);
}

void ColourAxesWidget::pick(const HsvColour& colour) {
    if (colour == colour_) return;
    setColour(colour);
    Q_EMIT colourPicked();
}

void ColourAxesWidget::updateImage(const HsvColour& before) {
    if (!image_.isNull() && imageDependsOn(before)) renderImage(image_);
    update();
}

void ColourAxesWidget::resizeEvent(QResizeEvent*) {
    // The new pixels are uninitialised, so renderImage has to write each of them; an empty size
    // gives a null image and is skipped.
    image_ = QImage(size(), QImage::Format_RGB888);
    if (!image_.isNull()) renderImage(image_);
}

void ColourAxesWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
    // A ring in black and white shows on every colour.
    const QPoint at = markerPoint();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
}

void ColourAxesWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pickAt(event->position().toPoint());
}

void ColourAxesWidget::mouseMoveEvent(QMouseEvent* event) {
    // In a move event button() is NoButton, so the held buttons are tested. A drag may leave the
    // widget; pickAt clamps the point to the edge.
    if (event->buttons() & Qt::LeftButton) pickAt(event->position().toPoint());
}

void ColourAxesWidget::keyPressEvent(QKeyEvent* event) {
    if (!step(event->key())) QWidget::keyPressEvent(event);
}

namespace {

// The field and the bar are colour choosers to a screen reader; their names
// come from the page.
QAccessibleInterface* ColourChooserInterface(const QString& className, QObject* object) {
    if (className != QLatin1String(ColourField::staticMetaObject.className()) &&
        className != QLatin1String(ColourBar::staticMetaObject.className()))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    return widget ? new QAccessibleWidget(widget, QAccessible::ColorChooser) : nullptr;
}

void InstallColourChooserInterface() {
    // The static initialiser runs once, so further widgets do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(ColourChooserInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace

ColourField::ColourField(QWidget* parent) : ColourAxesWidget(parent) {
    setObjectName(QStringLiteral("JvFullColorPanel1"));
    InstallColourChooserInterface();
}

void ColourField::pickAt(QPoint point) {
    // Starting from the current colour keeps the value, which this field has no axis for.
    HsvColour c = colour_;
    // The right edge is one pixel short of 360 degrees, which is red again.
    c.hue = width() > 0 ? std::clamp(point.x(), 0, width() - 1) * 360.0 / width() : 0.0;
    c.saturation = 1.0 - Fraction(point.y(), height());
    pick(c);
}

QPoint ColourField::markerPoint() const {
    // A hue just below 360 can round to one past the last pixel: 359.9 at width 360 gives 360,
    // capped to 359.
    const int x = std::min(static_cast<int>(std::lround(colour_.hue * width() / 360.0)), std::max(0, width() - 1));
    return {x, PixelOf(1.0 - colour_.saturation, height())};
}

bool ColourField::step(int key) {
    // Steps go by whole pixels from the marker; at an edge pickAt clamps, so the hue does not wrap
    // round.
    const QPoint at = markerPoint();
    switch (key) {
        case Qt::Key_Left: pickAt(at - QPoint(1, 0)); return true;
        case Qt::Key_Right: pickAt(at + QPoint(1, 0)); return true;
        case Qt::Key_Up: pickAt(at - QPoint(0, 1)); return true;
        case Qt::Key_Down: pickAt(at + QPoint(0, 1)); return true;
        default: return false;
    }
}

void ColourField::renderImage(QImage& image) const {
    const HueSweep sweep(image.width());
    const int h = image.height();
    for (int y = 0; y < h; ++y) sweep.fillRow(1.0 - Fraction(y, h), image.scanLine(y));
}

ColourBar::ColourBar(QWidget* parent) : ColourAxesWidget(parent) {
    setObjectName(QStringLiteral("JvFullColorTrackBar1"));
    InstallColourChooserInterface();
}

void ColourBar::pickAt(QPoint point) {
    // Hue and saturation stay as they are, so dragging to black and back restores the same colour.
    HsvColour c = colour_;
    c.value = Fraction(point.x(), width());
    pick(c);
}

QPoint ColourBar::markerPoint() const { return {PixelOf(colour_.value, width()), height() / 2}; }

bool ColourBar::step(int key) {
    const QPoint at = markerPoint();
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Down: pickAt(at - QPoint(1, 0)); return true;
        case Qt::Key_Right:
        case Qt::Key_Up: pickAt(at + QPoint(1, 0)); return true;
        default: return false;
    }
}

bool ColourBar::imageDependsOn(const HsvColour& before) const {
    // A change of value alone only moves the marker, so dragging along the bar renders nothing
    // anew.
    return before.hue != colour_.hue || before.saturation != colour_.saturation;
}

void ColourBar::renderImage(QImage& image) const {
    const int w = image.width();
    if (image.height() <= 0 || w <= 0) return;
    uchar* first = image.scanLine(0);
    for (int x = 0; x < w; ++x)
        StoreRgb(first + 3 * x, packedOfHsv({colour_.hue, colour_.saturation, Fraction(x, w)}));
    // Rows are identical, so the first is copied; going through scanLine respects the padding at
    // the end of each row.
    for (int y = 1; y < image.height(); ++y) std::copy_n(first, 3 * w, image.scanLine(y));
}

}  // namespace varkel
