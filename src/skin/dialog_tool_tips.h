// Tooltips of the controls that the dialogs' skins draw as a picture only:
// the close cross and the folder button. Screen readers read them as the
// controls' names, so they stay the same whatever state the dialog is in.
#pragma once

namespace varkel {

class Localisation;
class SkinPage;

// Gives the page's close and folder controls, where it has them, their
// tooltips in the current language.
void SetDialogToolTips(SkinPage& page, const Localisation& texts);

}  // namespace varkel
