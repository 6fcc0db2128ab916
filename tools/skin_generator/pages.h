// Layouts of the default skin's pages.
#pragma once

#include <vector>

#include "skin_page.h"

namespace varkel::skinart {

// Sizes shared between the main window and the pages placed on it.
constexpr QRect kPagePos{232, 136, 872, 360};
constexpr QRect kKeyboardPos{49, 508, 1022, 300};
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
