// Layouts of the default skin's pages.
#pragma once

#include <vector>

#include "skin_page.h"

namespace varkel::skinart {

// Sizes shared between the main window and the pages placed on it.
// The main window fits a 1280x720 screen with room for a panel: the page
// tabs share the title row, the window commands sit in the left column.
constexpr QRect kPagePos{232, 68, 872, 360};
constexpr QRect kKeyboardPos{269, 436, 797, 240};
// Where the backlight page exchanges the pictures of its colour cells.
constexpr QRect kColourChangeRect{320, 50, 272, 124};
// Where the macro window exchanges the pictures of its record button.
constexpr QRect kStartRecordRect{274, 424, 112, 36};

SkinPage BuildMainPage();
SkinPage BuildPerformancePage();
SkinPage BuildBacklightPage();
SkinPage BuildAssignmentPage();
SkinPage BuildKeyboardPage();
SkinPage BuildMessagePage();
SkinPage BuildProfileDialog();
SkinPage BuildLaunchProgramDialog();
SkinPage BuildSendStringDialog();
SkinPage BuildShortcutDialog();
SkinPage BuildFireClickDialog();
SkinPage BuildMacroManagerPage();

std::vector<SkinPage> BuildAllPages();

// Shared pieces of dialog backgrounds.
void DrawWindowFrame(QPainter& p, QSize size, int headerHeight);
void DrawContentPageFrame(QPainter& p, QSize size);

}  // namespace varkel::skinart
