// Pop-up menus under skin controls: dark like the skin with an amber
// highlight, every entry 19 pixels high and as wide as the anchor control
// minus 19 pixels, opened at the control's bottom-left corner moved one
// pixel right.
#pragma once

#include <string_view>

class QAbstractScrollArea;
class QAction;
class QMenu;

namespace varkel {
class SkinPage;
}

namespace varkel::pages {

constexpr int kSkinMenuItemHeight = 19;

// Gives `menu` the skin's look with entries `width` pixels wide; with a
// width of 0 or less the menu stays as wide as its longest entry.
void styleSkinMenu(QMenu& menu, int width);

// Styles `menu` for the control `anchorName` of `page` and runs it below the
// control; the chosen entry, or null when none was chosen or the control is
// missing.
QAction* popUpSkinMenu(QMenu& menu, SkinPage& page, std::string_view anchorName);

// The scroll bars of a list laid over a skin page, in the menus' dark
// colours: a thin handle on the list's own background, no arrow buttons.
void styleSkinScrollBars(QAbstractScrollArea& area);

}  // namespace varkel::pages
