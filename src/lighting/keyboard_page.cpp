#include "lighting/keyboard_page.h"

#include <QWidget>

#include "device/profile_sync.h"
#include "keys/key_table.h"
#include "lighting/effects.h"
#include "platform/window/window_manager.h"
#include "skin/skin_page.h"

namespace varkel::lighting {

KeyboardPage::KeyboardPage(QWidget& window, ProfileSet& profiles, device::KeyboardLeds& leds,
                           device::ProfileSync& sync)
    : window_(window), profiles_(profiles), leds_(leds), sync_(sync) {}

// leds_ is only referenced and must still exist here; detaching keeps it from holding a pointer to
// a destroyed view.
KeyboardPage::~KeyboardPage() { leds_.setView(nullptr); }

void KeyboardPage::setUp(SkinPage* page) {
    page_ = page;
    leds_.setView(page ? this : nullptr);
    if (!page) return;
    for (int key = 0; key < kKeyCount; ++key) {
        page->MakeTintArea(keyName(key), kKeyTintAlpha);
        // A screen reader calls a key by its name on the keyboard: "ESC",
        // "F1", "LEFT SHIFT".
        QString name = QString::fromLatin1(keyName(key));
        if (name.startsWith(QLatin1String("KEY_"))) name.remove(0, 4);
        page->SetControlAccessibleName(keyName(key), name.replace(QLatin1Char('_'), QLatin1Char(' ')));
    }
    page->selectionMode = true;
    keysEnabled_ = true;  // so that the next line really disables them
    setKeysEnabled(false);
}

void KeyboardPage::onKeyboardPageClick(SkinControl* control) {
    if (!page_ || !control) return;  // no control: a rubber band ended
    const int key = keyIndexOfControl(control->name);
    if (key < 0) return;
    const ProfileRecord& record = profiles_.edited();
    const ActiveEffect active = activeEffect(record);
    if (!active.valid() || active.effect != kEffectCustomize) return;
    // ctrlDown may be unset, so it is tested before it is called. With Ctrl held a click only
    // toggles the selection and leaves the colours alone.
    if (page_->pointerState().ctrlDown && page_->pointerState().ctrlDown()) {
        page_->SetControlChecked(control->name, !control->checked);
        return;
    }
    setAllKeysSelected(false);
    const std::optional<uint32_t> now = keyColour(record, leds_.matrix(), active.slot, key);
    if (!now) return;  // the key has no place in the colour map
    // A click toggles the key: one stored as red goes to black (0), and the next click gives it
    // the selected palette colour.
    const PackedColour colour = *now != 0 ? 0 : paletteColour(record, active.effect);
    profiles_.EditEdited([&](ProfileRecord& r) { setKeyColour(r, leds_.matrix(), active.slot, key, colour); });
    sync_.PreviewChange(device::KeyColourArea(active.slot));
}

bool KeyboardPage::paintSelectedKeys(int map, PackedColour colour) {
    if (!page_) return false;
    // This also covers an invalid slot, whose effect is -1. The map is the caller's choice and is
    // not compared with the active slot.
    if (activeEffect(profiles_.edited()).effect != kEffectCustomize) return false;
    bool any = false;
    profiles_.EditEdited([&](ProfileRecord& record) {
        for (int key = 0; key < kKeyCount; ++key) {
            if (!page_->IsControlChecked(keyName(key))) continue;
            // Counts selection, not writing: if the only selected key has no place in the map, the
            // result is still true. No preview is sent from here, unlike after a click.
            any = true;
            setKeyColour(record, leds_.matrix(), map, key, colour);  // absent keys are skipped
        }
    });
    return any;
}

void KeyboardPage::setAllKeysSelected(bool selected) {
    if (!page_) return;
    for (int key = 0; key < kKeyCount; ++key) page_->SetControlChecked(keyName(key), selected);
}

void KeyboardPage::setKeysEnabled(bool enabled) {
    if (!page_) return;
    if (!enabled) setAllKeysSelected(false);
    if (enabled != keysEnabled_)
        for (int key = 0; key < kKeyCount; ++key) page_->SetControlEnabled(keyName(key), enabled);
    keysEnabled_ = enabled;
    page_->selectionEnabled = enabled;
}

int KeyboardPage::selectedKeyCount() const {
    if (!page_) return 0;
    int count = 0;
    for (int key = 0; key < kKeyCount; ++key) count += page_->IsControlChecked(keyName(key)) ? 1 : 0;
    return count;
}

bool KeyboardPage::wantsLiveColours() const {
    if (!page_ || !WindowInFront(window_)) return false;
    // The user is drawing a selection: the band must not flicker.
    const SkinPointerState& pointer = page_->pointerState();
    const bool buttonDown = pointer.leftButtonDown && pointer.leftButtonDown();
    // All three must hold to pause the colours; with selection disabled, a held button does not
    // stop them.
    return !(page_->selectionMode && page_->selectionEnabled && buttonDown);
}

void KeyboardPage::showKeyColours(const device::KeyLedColours& keys) {
    if (!page_) return;
    // All keys change at once in a running effect: one repaint shows them.
    page_->HoldFlushes();
    for (int key = 0; key < kKeyCount; ++key) {
        const device::KeyLedColour& led = keys[static_cast<std::size_t>(key)];
        if (!led.lit) continue;  // no LED of this keyboard's matrix
        // A key that already shows this colour is not drawn again.
        TintArea* tint = page_->FindControl<TintArea>(keyName(key));
        // Only the low 24 bits are compared, so the top byte of led.colour never counts as a
        // difference.
        if (!tint || (tint->colour == (led.colour & 0xFFFFFF) && tint->alpha == led.shade)) continue;
        page_->SetTintColour(*tint, led.colour, led.shade);
    }
    // Must balance HoldFlushes; the loop skips keys with continue and never returns early, so this
    // is reached.
    page_->ReleaseFlushes();
}

bool WindowInFront(const QWidget& window) {
    if (!window.isVisible() || window.isMinimized() || window.isMaximized()) return false;
    return window.isActiveWindow() || !platform::WindowManagerRunning();
}

}  // namespace varkel::lighting
