#include "skin/window_fit.h"

#include "skin/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace varkel {
namespace {

// How long a window waits after a scale change before its native window is
// made anew: sway lays its outputs out again a moment after it tells them.
constexpr int kRenewDelayMs = 250;

int Scaled(int natural, double factor) { return static_cast<int>(std::lround(natural * factor)); }

}  // namespace

double FitFactor(QSize natural, QSize available) {
    if (natural.isEmpty() || available.isEmpty()) return 1.0;
    const double across = static_cast<double>(available.width()) / natural.width();
    const double down = static_cast<double>(available.height()) / natural.height();
    return std::min({1.0, across, down});
}

QRect ScaledRect(const QRect& natural, double factor) {
    if (factor == 1.0) return natural;
    const int left = Scaled(natural.left(), factor);
    const int top = Scaled(natural.top(), factor);
    const int right = Scaled(natural.left() + natural.width(), factor);
    const int bottom = Scaled(natural.top() + natural.height(), factor);
    return {left, top, right - left, bottom - top};
}

WindowFit* WindowFit::Of(QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    if (auto* fit = window->findChild<WindowFit*>(QString(), Qt::FindDirectChildrenOnly)) return fit;
    return new WindowFit(*window);
}

WindowFit::WindowFit(QWidget& window) : QObject(&window), window_(window), ratio_(window.devicePixelRatioF()) {
    setObjectName(QStringLiteral("WindowFit"));
    window.installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &WindowFit::refit);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WindowFit::refit);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WindowFit::refit);
}

QPoint WindowFit::toWindow(QPoint natural) const {
    if (!scaled()) return natural;
    return {Scaled(natural.x(), factor_), Scaled(natural.y(), factor_)};
}

QPoint WindowFit::toPage(QPointF shown) const {
    if (!scaled()) return shown.toPoint();
    return {static_cast<int>(std::floor(shown.x() / factor_)), static_cast<int>(std::floor(shown.y() / factor_))};
}

void WindowFit::setNaturalSize(QSize size, bool fixed) {
    natural_ = size;
    fixed_ = fixed;
    factor_ = FitFactor(natural_, ScreenAreaOf(window_).size());
    watchScreen(ScreenOf(window_));
    apply();
}

void WindowFit::setNaturalMask(std::optional<QRegion> mask) {
    mask_ = std::move(mask);
    if (!mask_) {
        window_.clearMask();
        return;
    }
    if (!scaled()) {
        window_.setMask(*mask_);
        return;
    }
    // Each rectangle's edges are rounded alike, so that the rows of the
    // shape still meet.
    QRegion shape;
    for (const QRect& r : *mask_) shape += toWindow(r);
    window_.setMask(shape);
}

void WindowFit::place(QWidget& child, const QRect& natural, bool scaleFont) {
    auto found = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.widget == &child; });
    if (found == placed_.end()) {
        // Widgets gone since are dropped while the list is walked anyway.
        std::erase_if(placed_, [](const Placed& p) { return p.widget.isNull(); });
        placed_.push_back({&child, natural, 0});
        found = std::prev(placed_.end());
    }
    found->natural = natural;
    found->fontPixels = scaleFont ? child.font().pixelSize() : 0;
    child.setGeometry(toWindow(natural));
    if (found->fontPixels > 0 && scaled()) {
        QFont font = child.font();
        font.setPixelSize(std::max(1, Scaled(found->fontPixels, factor_)));
        child.setFont(font);
    }
}

QRect WindowFit::naturalGeometry(const QWidget& child) const {
    for (const Placed& p : placed_)
        if (p.widget == &child && child.geometry() == toWindow(p.natural)) return p.natural;
    // Placed otherwise, or moved since.
    const QRect shown = child.geometry();
    if (!scaled()) return shown;
    const QPoint topLeft = toPage(QPointF(shown.topLeft()));
    return {topLeft, toPage(QPointF(shown.left() + shown.width(), shown.top() + shown.height())) - topLeft};
}

void WindowFit::refit() {
    watchScreen(ScreenOf(window_));
    checkPixelRatio();
    if (natural_.isEmpty()) return;
    const double factor = FitFactor(natural_, ScreenAreaOf(window_).size());
    if (factor == factor_) return;
    factor_ = factor;
    apply();
    setNaturalMask(mask_);
    Q_EMIT factorChanged(factor_);
    if (window_.isVisible()) KeepOnScreen(window_);
}

void WindowFit::apply() {
    for (const Placed& p : placed_) {
        if (!p.widget) continue;
        p.widget->setGeometry(toWindow(p.natural));
        if (p.fontPixels > 0) {
            QFont font = p.widget->font();
            font.setPixelSize(std::max(1, Scaled(p.fontPixels, factor_)));
            p.widget->setFont(font);
        }
    }
    if (fixed_) window_.setFixedSize(toWindow(QRect(QPoint(), natural_)).size());
}

void WindowFit::checkPixelRatio() {
    const double ratio = window_.devicePixelRatioF();
    QWindow* handle = window_.windowHandle();
    if (!renewing_ && handle && handle->handle() && window_.isVisible() && handle->devicePixelRatio() != ratio &&
        !window_.isModal()) {
        // The window system keeps drawing the window at its old ratio
        // (Wayland, the scale of the window's own output changed): a
        // native window made anew takes the output's scale. Made once the
        // compositor has laid its outputs out anew, so that it places the
        // new one on the output as it is now.
        QTimer::singleShot(kRenewDelayMs, this, &WindowFit::renewNativeWindow);
    }
    if (ratio == ratio_) return;
    ratio_ = ratio;
    Q_EMIT pixelRatioChanged(ratio_);
}

void WindowFit::renewNativeWindow() {
    QWindow* handle = window_.windowHandle();
    if (!handle || !handle->handle() || !window_.isVisible() || handle->devicePixelRatio() == window_.devicePixelRatioF())
        return;
    renewing_ = true;
    // The new native window is mapped at the size the screen asks for now,
    // so that the compositor places it whole.
    refit();
    const QPoint at = window_.pos();
    window_.hide();
    handle->destroy();
    window_.move(at);
    window_.show();
    renewing_ = false;
}

void WindowFit::watchScreen(QScreen* screen) {
    if (screen == watched_) return;
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    watched_ = screen;
    if (!screen) return;
    connect(screen, &QScreen::availableGeometryChanged, this, &WindowFit::refit);
    connect(screen, &QScreen::geometryChanged, this, &WindowFit::refit);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &WindowFit::refit);
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show) {
        // The native window exists from now on: it says when it moves to
        // another screen.
        if (QWindow* handle = window_.windowHandle())
            connect(handle, &QWindow::screenChanged, this, &WindowFit::refit, Qt::UniqueConnection);
        refit();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace varkel
