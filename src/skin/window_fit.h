// How much a skinned window is drawn scaled down so that it fits the free
// area (panels excluded) of its screen. A skin is drawn for a screen of a
// certain size: on a smaller one, or at a scale that leaves fewer logical
// pixels, the window would reach past the screen's edges with its commands
// out of reach. The window's pictures and the widgets laid over them are
// placed in page units (the skin's pixels); the fit draws them all at one
// factor, keeping the aspect, and pointer positions are taken back through
// it. The factor follows the window's screen, and that screen's size and
// scale, while the program runs; so does the device pixel ratio its pages
// read their pictures at.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace varkel {

// The factor that fits `natural` into `available`: 1 where it fits as it
// is (or either size is empty), else the largest factor below 1 that fits
// both sides.
double FitFactor(QSize natural, QSize available);

// `natural` at `factor`, its edges rounded, so that rectangles that touch
// keep touching.
QRect ScaledRect(const QRect& natural, double factor);

class WindowFit : public QObject {
    Q_OBJECT
public:
    // The fit of the window `widget` is in, made on first use; it lives as
    // long as the window. Null for no widget.
    static WindowFit* Of(QWidget* widget);

    double factor() const { return factor_; }
    bool scaled() const { return factor_ < 1.0; }
    QRect toWindow(const QRect& natural) const { return ScaledRect(natural, factor_); }
    QPoint toWindow(QPoint natural) const;
    // A point on a placed widget, in that widget's page units.
    QPoint toPage(QPointF shown) const;

    // The window's size in page units and its shape (none: rectangular). A
    // window of fixed size takes its size at the factor.
    void setNaturalSize(QSize size, bool fixed);
    void setNaturalMask(std::optional<QRegion> mask);
    // Places `child` of the window at `natural` (page units, in its
    // parent), now and at each new factor; with `scaleFont`, its font's
    // pixel size as it is now is scaled with it.
    void place(QWidget& child, const QRect& natural, bool scaleFont = false);
    // Where a child lies in page units: as placed, or where it was moved
    // to since, taken back through the factor.
    QRect naturalGeometry(const QWidget& child) const;

    // Works the factor out again from the window's screen; called on any
    // change of the screens, and when the window is shown.
    void refit();

    // The window's device pixel ratio as last seen.
    double pixelRatio() const { return ratio_; }
    // Set while the window is hidden and shown again to be drawn at its
    // screen's new ratio: it is not going away.
    bool renewing() const { return renewing_; }

Q_SIGNALS:
    void factorChanged(double factor);
    // The window is now drawn at another device pixel ratio: moved to a
    // screen of another scale, or its screen's scale changed.
    void pixelRatioChanged(double ratio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowFit(QWidget& window);
    void watchScreen(QScreen* screen);
    void apply();
    void checkPixelRatio();
    void renewNativeWindow();

    struct Placed {
        QPointer<QWidget> widget;
        QRect natural;
        int fontPixels = 0;  // 0: the font is left as it is
    };

    QWidget& window_;
    double factor_ = 1.0;
    double ratio_ = 1.0;
    bool renewing_ = false;
    QSize natural_;
    bool fixed_ = false;
    std::optional<QRegion> mask_;
    std::vector<Placed> placed_;
    QPointer<QScreen> watched_;
};

}  // namespace varkel
