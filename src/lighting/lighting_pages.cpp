/*
 * Ties the keyboard page, the backlight page and the live key colours together and passes the
 * window's calls on to them. The pages must be handed over with setUp before the other calls have
 * anything to act on. Profile data is read here only for the brightness slider; the rest is left
 * to the two pages.
 */
#include "lighting/lighting_pages.h"

#include <QWidget>

#include "device/keyboard_leds.h"
#include "device/profile_sync.h"
#include "lighting/backlight_page.h"
#include "lighting/effects.h"
#include "lighting/keyboard_page.h"
#include "lighting/live_key_colours.h"
#include "skin/skin_page.h"

namespace varkel::lighting {

// The backlight page takes a reference to the keyboard page, so keyboard_ must stay declared
// before backlight_: members are built in declaration order and destroyed in reverse.
LightingPages::LightingPages(QWidget& window, ProfileSet& profiles, device::KeyboardLeds& leds,
                             device::ProfileSync& sync, const Localisation& texts, const QString& skinFolder)
    : window_(window),
      profiles_(profiles),
      leds_(leds),
      keyboard_(std::make_unique<KeyboardPage>(window, profiles, leds, sync)),
      backlight_(std::make_unique<BacklightPage>(window, profiles, sync, texts, *keyboard_, skinFolder)),
      liveColours_(std::make_unique<LiveKeyColours>(window, leds)) {
    connect(&sync, &device::ProfileSync::keySelectionClearRequested, this, &LightingPages::clearKeySelection);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
LightingPages::~LightingPages() = default;

void LightingPages::setUp(SkinPage* backlight, SkinPage* keyboard, std::function<void()> resetAllPagesMouse) {
    keyboard_->setUp(keyboard);
    backlight_->setUp(backlight);
    backlight_->setResetAllPagesMouse(std::move(resetAllPagesMouse));
}

void LightingPages::pageShown(bool backlightInFront) {
    if (backlightInFront) {
        backlight_->placeOverlays();  // also decides whether the keys take clicks
    } else {
        // This also clears the key selection, so none survives a switch to another page.
        keyboard_->setKeysEnabled(false);
    }
}

void LightingPages::refresh() {
    backlight_->refreshBacklightPage();
    // The slider is set here from the stored brightness, and skipped while the backlight page is
    // missing.
    if (SkinPage* page = backlight_->page()) page->SetSliderValue("Brightness", brightnessOf(profiles_.edited()));
}

void LightingPages::applyCaptions() { backlight_->applyCaptions(); }

void LightingPages::clearKeySelection() { keyboard_->setAllKeysSelected(false); }

void LightingPages::onBacklightPageClick(SkinControl* control) { backlight_->onBacklightPageClick(control); }

void LightingPages::onKeyboardPageClick(SkinControl* control) { keyboard_->onKeyboardPageClick(control); }

}  // namespace varkel::lighting
