// Where a skinned dialog is centred: over the main window when there is one,
// otherwise on the primary screen's free area.
#pragma once

#include "skin/skin_rect.h"

class QWidget;

namespace varkel {

SkinRect DialogCentreArea(const QWidget* mainWindow);

}  // namespace varkel
