// The lighting side of the main window in one piece: the backlight page,
// the keyboard page and the live key colours, which are read only while the
// window can be seen.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "profiles/profile_set.h"

class QWidget;

namespace varkel {
class Localisation;
class SkinPage;
struct SkinControl;
namespace device {
class KeyboardLeds;
class ProfileSync;
}  // namespace device
}  // namespace varkel

namespace varkel::lighting {

class BacklightPage;
class KeyboardPage;
class LiveKeyColours;

class LightingPages : public QObject {
    Q_OBJECT
public:
    LightingPages(QWidget& window, ProfileSet& profiles, device::KeyboardLeds& leds, device::ProfileSync& sync,
                  const Localisation& texts, const QString& skinFolder);
    ~LightingPages() override;

    // After the window's pages were built (either may be null: missing).
    void setUp(SkinPage* backlight, SkinPage* keyboard, std::function<void()> resetAllPagesMouse);
    // A content page came to the front: the backlight page lays its colour
    // controls; the others leave the keys disabled.
    void pageShown(bool backlightInFront);
    // Redraws both pages from the edited profile.
    void refresh();
    void applyCaptions();
    void clearKeySelection();

    void onBacklightPageClick(SkinControl* control);
    void onKeyboardPageClick(SkinControl* control);

    BacklightPage& backlight() { return *backlight_; }
    KeyboardPage& keyboard() { return *keyboard_; }
    LiveKeyColours& liveColours() { return *liveColours_; }

private:
    QWidget& window_;
    ProfileSet& profiles_;
    device::KeyboardLeds& leds_;
    std::unique_ptr<KeyboardPage> keyboard_;
    std::unique_ptr<BacklightPage> backlight_;
    std::unique_ptr<LiveKeyColours> liveColours_;
};

}  // namespace varkel::lighting
