#include "pages/overlay_controls.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include "skin/contrast.h"

#include "skin/skin_page.h"
#include "skin/skin_pixels.h"
#include "skin/window_fit.h"

namespace varkel::pages {

namespace {

// Dynamic properties that mark a widget as an overlay and as placed.
constexpr char kOverlayProperty[] = "varkelOverlay";
constexpr char kPlacedProperty[] = "varkelOverlayPlaced";
// A line that reaches from the highest ascender to the lowest descender.
constexpr char kLineSample[] = "jqglih";

// Skin font sizes are points at 96 pixels per inch.
int PixelSizeOf(int points) {
    // A negative size is already in pixels and only loses its sign. For the rest, adding 36, half
    // of 72, rounds to the nearest pixel: 10 points give 996 / 72 = 13, and 0 counts as 8 points,
    // giving 11.
    if (points < 0) return -points;
    if (points == 0) points = 8;
    return (points * 96 + 36) / 72;
}

QColor ToQColor(PackedColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

void MarkPlaced(QWidget& overlay, bool placed) {
    overlay.setProperty(kOverlayProperty, true);
    overlay.setProperty(kPlacedProperty, placed);
}

// The page colour behind a control: the back buffer at `at`, clamped into it.
PackedColour PageColourAt(const SkinPage& page, QPoint at) {
    const QImage& image = page.backBuffer();
    if (image.isNull()) return 0;
    const int scale = page.pictureScale();
    const int x = std::clamp(at.x() * scale, 0, image.width() - 1);
    const int y = std::clamp(at.y() * scale, 0, image.height() - 1);
    return PackedPixel(image, x, y);
}

bool Place(SkinPage* page, std::string_view controlName, QWidget& overlay, bool focusWanted,
           std::optional<PackedColour> textColour, std::optional<PackedColour> backColour,
           std::optional<QPoint> backPixel) {
    const SkinControl* control = page ? page->FindSkinControl(controlName) : nullptr;
    QWidget* picture = page ? page->picture() : nullptr;
    if (!control || !picture) {
        overlay.hide();
        MarkPlaced(overlay, false);
        return false;
    }
    const SkinRect r = control->lookRect;
    QWidget* parent = overlay.parentWidget();
    // On the page's owner, the overlay is placed in page units and drawn at
    // the window's fit to its screen, as the pictures are.
    const bool onOwner = parent != nullptr && parent == page->owner();
    const QPoint origin = onOwner ? WindowFit::Of(parent)->naturalGeometry(*picture).topLeft()
                          : parent && parent->isAncestorOf(picture) ? picture->mapTo(parent, QPoint(0, 0))
                                                                    : picture->pos();
    QRect bounds(origin.x() + r.left, origin.y() + r.top, r.width(), r.height());

    const SkinFontRecord& normal = control->fonts[kFontNormal];
    const PackedColour text = textColour.value_or(normal.colour);
    const PackedColour back = backColour.has_value() ? *backColour
                              : backPixel.has_value()
                                  ? PageColourAt(*page, QPoint(r.left, r.top) + *backPixel)
                                  : PageColourAt(*page, QPoint(r.left + r.width() / 2, r.top + r.height() / 2));

    // The skin stays as a place under the overlay.
    page->SetControlVisible(controlName, false);

    QFont font(page->font().name.isEmpty() ? QApplication::font().family() : page->font().name);
    font.setPixelSize(std::max(1, PixelSizeOf(normal.size)));
    font.setBold((normal.style & kFontBold) != 0);
    font.setItalic((normal.style & kFontItalic) != 0);
    font.setUnderline((normal.style & kFontUnderline) != 0);
    font.setStrikeOut((normal.style & kFontStrikeOut) != 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    overlay.setFont(font);
    if (qobject_cast<QLineEdit*>(&overlay)) {
        // One line of text high, centred in the control.
        const int line = QFontMetrics(font).boundingRect(QString::fromLatin1(kLineSample)).height();
        const int height = std::min(bounds.height(), line + 2);
        bounds = QRect(bounds.x(), bounds.y() + (bounds.height() - height) / 2, bounds.width(), height);
    }
    if (onOwner) WindowFit::Of(parent)->place(overlay, bounds, /*scaleFont=*/true);
    else overlay.setGeometry(bounds);

    QPalette palette = overlay.palette();
    // Typed text and placeholder read against the box, whatever the skin's
    // colours are.
    const QRgb ground = ToQColor(back).rgb();
    const QColor shown = QColor(ReadableOn(ground, ToQColor(text).rgb()));
    const QColor hint = QColor(PlaceholderOn(ground, shown.rgb()));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, shown);
        palette.setColor(group, QPalette::WindowText, shown);
        palette.setColor(group, QPalette::PlaceholderText, hint);
        palette.setColor(group, QPalette::Base, ToQColor(back));
        palette.setColor(group, QPalette::Window, ToQColor(back));
    }
    overlay.setPalette(palette);
    overlay.setAutoFillBackground(true);
    if (auto* view = qobject_cast<QAbstractItemView*>(&overlay)) view->viewport()->setPalette(palette);

    MarkPlaced(overlay, true);
    overlay.show();
    overlay.raise();
    if (focusWanted && QApplication::activeWindow() && overlay.focusPolicy() != Qt::NoFocus) overlay.setFocus();
    return true;
}

}  // namespace

bool placeOverlayControl(SkinPage* page, std::string_view controlName, QWidget& overlay, bool focusWanted,
                         std::optional<PackedColour> textColour, std::optional<PackedColour> backColour) {
    return Place(page, controlName, overlay, focusWanted, textColour, backColour, std::nullopt);
}

bool placeOverlayOnPixel(SkinPage* page, std::string_view controlName, QWidget& overlay, int dx, int dy,
                         bool focusWanted) {
    return Place(page, controlName, overlay, focusWanted, std::nullopt, std::nullopt, QPoint(dx, dy));
}

void hideOverlayControls(QWidget& window) {
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->property(kOverlayProperty).toBool()) continue;
        child->hide();
        child->setProperty(kPlacedProperty, false);
    }
}

bool isOverlayPlaced(const QWidget& overlay) { return overlay.property(kPlacedProperty).toBool(); }

}  // namespace varkel::pages
