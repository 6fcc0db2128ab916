#include "pages/skin_menu.h"

#include <QMenu>
#include <QWidget>


#include "skin/skin_page.h"

namespace varkel::pages {

void styleSkinMenu(QMenu& menu, int width) {
    menu.setStyleSheet(QStringLiteral("QMenu { background: #1b1d21; border: 1px solid #3d4249; color: #c0c0c0;"
                                      " padding: 0px; }"
                                      "QMenu::item { height: %1px; padding: 0px 8px; background: transparent; }"
                                      "QMenu::item:selected { background: #3a2a14; color: #fac88c; }"
                                      "QMenu::item:disabled { color: #4b4b4b; }"
                                      "QMenu::separator { height: 1px; background: #3d4249; margin: 2px 0px; }")
                           .arg(kSkinMenuItemHeight));
    if (width > 0) menu.setFixedWidth(width);
}

QAction* popUpSkinMenu(QMenu& menu, SkinPage& page, std::string_view anchorName) {
    const SkinControl* anchor = page.FindSkinControl(anchorName);
    QWidget* picture = page.picture();
    if (!anchor || !picture) return nullptr;
    const SkinRect& r = anchor->main.rect;
    styleSkinMenu(menu, r.right - r.left - 1 - 18);
    return menu.exec(picture->mapToGlobal(QPoint(r.left + 1, r.bottom)));
}

}  // namespace varkel::pages
