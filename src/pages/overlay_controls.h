// Ordinary widgets laid over named skin controls: edit boxes, list boxes,
// the colour field and bar. An overlay takes the skin control's rectangle,
// the font of its normal-state text and its colours, and is marked placed
// while it lies over its control. Every overlay of a window hides when the
// window shows another page.
#pragma once

#include <optional>
#include <string_view>

#include "skin/skin_image.h"

class QWidget;

namespace varkel {
class SkinPage;
}

namespace varkel::pages {

// Lays `overlay` over the skin control `controlName` of `page` and hides the
// skin control (it stays as a place). Colours left empty come from the skin
// control: its normal text colour, and the page's colour behind it. With
// `focusWanted` the overlay takes the keyboard focus when the program is the
// active application. False, with the overlay hidden, when the page or the
// control is missing. `overlay` must be a child of the page's owner window
// (or of one of its descendants).
bool placeOverlayControl(SkinPage* page, std::string_view controlName, QWidget& overlay, bool focusWanted,
                         std::optional<PackedColour> textColour = std::nullopt,
                         std::optional<PackedColour> backColour = std::nullopt);

// As placeOverlayControl, with the back colour taken from the page picture's
// pixel at the control's top-left corner moved by (dx, dy).
bool placeOverlayOnPixel(SkinPage* page, std::string_view controlName, QWidget& overlay, int dx, int dy,
                         bool focusWanted);

// Hides every overlay placed on `window` (or on its descendants) and clears
// their placed marks.
void hideOverlayControls(QWidget& window);

// The placed mark: true only while the overlay lies over its skin control.
bool isOverlayPlaced(const QWidget& overlay);

}  // namespace varkel::pages
