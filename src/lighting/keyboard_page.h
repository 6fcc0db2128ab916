// The keyboard page: the picture of the keyboard with one tint area per key.
// It mirrors the keyboard's live LED colours and, while the active lighting
// slot runs the Customize effect, lets the user select keys (rubber band,
// Ctrl+click) and paint them into that slot's colour map, previewed on the
// keyboard at once.
#pragma once

#include "device/keyboard_leds.h"
#include "profiles/profile_set.h"
#include "skin/skin_image.h"

class QWidget;

namespace varkel {
class SkinPage;
struct SkinControl;
namespace device {
class ProfileSync;
}
}  // namespace varkel

namespace varkel::lighting {

// Alpha of the key tint before the first live colours arrive.
constexpr int kKeyTintAlpha = 100;

class KeyboardPage : public device::KeyLedView {
public:
    KeyboardPage(QWidget& window, ProfileSet& profiles, device::KeyboardLeds& leds, device::ProfileSync& sync);
    ~KeyboardPage() override;

    // Makes the 110 key controls tint areas and turns on the rubber band;
    // null while the page is missing. Attaches itself to the live colours.
    void setUp(SkinPage* page);
    SkinPage* page() const { return page_; }

    void onKeyboardPageClick(SkinControl* control);
    // Paints `colour` into map `map` at every selected key; true when at
    // least one key is selected. Nothing unless the active slot runs the
    // Customize effect.
    bool paintSelectedKeys(int map, PackedColour colour);
    void setAllKeysSelected(bool selected);
    // Disabling also clears the selection.
    void setKeysEnabled(bool enabled);
    bool keysEnabled() const { return keysEnabled_; }
    int selectedKeyCount() const;

    // The live colours.
    bool wantsLiveColours() const override;
    void showKeyColours(const device::KeyLedColours& keys) override;

private:
    QWidget& window_;
    ProfileSet& profiles_;
    device::KeyboardLeds& leds_;
    device::ProfileSync& sync_;
    SkinPage* page_ = nullptr;
    bool keysEnabled_ = false;
};

// Whether `window` counts as in front: visible, neither minimised nor
// maximised, and the active window, or, where no window manager runs (so
// that nothing is ever active), just shown.
bool WindowInFront(const QWidget& window);

}  // namespace varkel::lighting
