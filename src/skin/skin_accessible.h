// Skin controls as assistive technologies see them. A skin page draws its
// controls into one picture widget; Qt's accessibility knows only that
// widget. The interface here gives the picture one child per control the
// user works or reads (SkinPage::WorkedControls, PageTexts), with the role,
// name, state, value and actions of a standard widget of its kind.
//
// Qt asks for these interfaces only once an assistive technology listens;
// the announcements below return at once while none does, so a program
// that nobody reads costs nothing more.
#pragma once

#include <vector>

class QWidget;

namespace varkel {

class SkinPage;
struct SkinControl;

// Makes Qt's accessibility ask this file for the interface of a skin
// page's picture. Safe to call more than once.
void InstallSkinAccessibility();

// What changed about a control, for the assistive technology that listens.
enum class SkinAnnounce { Focus, Checked, Enabled, Value, Name };

// Tells the listening assistive technology (if any) of the change.
void AnnounceControl(const SkinPage& page, const SkinControl& control, SkinAnnounce what);

// Tells the listening assistive technology (if any) that the page `shown`
// came to the front and the pages `covered` went behind it: a reader
// learns of a tab's page as it does of a widget shown and one hidden.
void AnnouncePageToFront(QWidget* shown, const std::vector<QWidget*>& covered);

}  // namespace varkel
