/*
 * Gives pop-up menus and list scroll bars the skin's dark look through Qt style sheets, and opens
 * a menu under a named skin control. The pop-up path measures the control, styles the menu to that
 * width and then blocks in the menu's own event loop until it closes.
 */
#include "pages/skin_menu.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QScrollBar>
#include <QWidget>

#include "skin/skin_page.h"

namespace varkel::pages {

// Where rules are equally specific the later one wins, so an entry both checked and disabled shows
// the checked colour.
void styleSkinMenu(QMenu& menu, int width) {
    menu.setStyleSheet(QStringLiteral("QMenu { background: #1b1d21; border: 1px solid #3d4249; color: #c0c0c0;"
                                      " padding: 0px; }"
                                      "QMenu::item { height: %1px; padding: 0px 8px; background: transparent; }"
                                      "QMenu::item:selected { background: #3a2a14; color: #fac88c; }"
                                      "QMenu::item:disabled { color: #4b4b4b; }"
                                      "QMenu::item:checked { color: #fac88c; font-weight: bold; }"
                                      "QMenu::separator { height: 1px; background: #3d4249; margin: 2px 0px; }")
                           .arg(kSkinMenuItemHeight));
    if (width > 0) menu.setFixedWidth(width);
}

void styleSkinScrollBars(QAbstractScrollArea& area) {
    const QString look = QStringLiteral(
        "QScrollBar { background: #1b1d21; border: none; margin: 0px; }"
        "QScrollBar:vertical { width: 10px; }"
        "QScrollBar:horizontal { height: 10px; }"
        "QScrollBar::handle { background: #3d4249; border-radius: 3px; margin: 2px; }"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #6b5434; }"
        "QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    // Set on the two bars and not on the area, so a style sheet of the area itself is not
    // replaced.
    area.verticalScrollBar()->setStyleSheet(look);
    area.horizontalScrollBar()->setStyleSheet(look);
}

QAction* popUpSkinMenu(QMenu& menu, SkinPage& page, std::string_view anchorName) {
    const SkinControl* anchor = page.FindSkinControl(anchorName);
    QWidget* picture = page.picture();
    if (!anchor || !picture) return nullptr;
    const SkinRect& r = anchor->main.rect;
    // A control from 100 to 220 gives a menu 101 pixels wide; one of 19 pixels or less gives no
    // positive width, and the menu keeps its natural size.
    styleSkinMenu(menu, r.right - r.left - 1 - 18);
    return menu.exec(page.PageToGlobal(QPoint(r.left + 1, r.bottom)));
}

}  // namespace varkel::pages
