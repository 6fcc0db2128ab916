/*
 * Reads the keyboard's geometry into fixed-size tables and turns the last LED colour report into
 * one colour and shade per key for the attached view. The geometry comes first, because its counts
 * set how many bytes the later reports are read with. Nothing is painted until a complete read has
 * set valid_. After that a tick runs through readLiveColours and RefreshKeyLeds, which refill
 * ledColours_ and hand the view what keyColours makes of it.
 */
#include "device/keyboard_leds.h"

#include <algorithm>

#include "device/device_link.h"

namespace varkel::device {

namespace {
constexpr int kShades[4] = {50, 80, 110, 140};
constexpr int kMaxKeyRows = 8;
constexpr int kMaxKeyColumns = 32;
}  // namespace

int KeyShade(int brightness, uint32_t colour) {
    if (colour == 0) return kShades[0];
    // Brightness 3 gives index 2, so 110; brightness 0 gives -1, which the clamp lifts to the
    // first shade.
    return kShades[std::clamp(brightness - 1, 0, 3)];
}

KeyboardLeds::KeyboardLeds(DeviceLink& link, ProfileSet& profiles, QObject* parent)
    : QObject(parent), link_(link), profiles_(profiles) {
    ClearKeyboardDescription();
}

void KeyboardLeds::ClearKeyboardDescription() {
    valid_ = false;
    description_.fill(0);
    matrix_.clear();
    keyRows_ = 0;
    keyColumns_ = 0;
    keyMatrixTable_.fill(0xFF);
    ledColours_.fill(0);
}

bool KeyboardLeds::ReadKeyboardDescription() {
    ClearKeyboardDescription();
    bool ok = link_.GetFeatureReport(kFeatureDescription, description_.data(), kDescriptionSize);
    if (ok) {
        matrix_.setLedSize(description_[2], description_[3]);
        // The caps multiply to 256, the size of keyMatrixTable_, so the last read below cannot
        // overrun it whatever counts the keyboard reports.
        keyRows_ = std::min<int>(description_[4], kMaxKeyRows);
        keyColumns_ = std::min<int>(description_[5], kMaxKeyColumns);
        ok = matrix_.ledRows > 0 && matrix_.ledColumns > 0 && keyRows_ > 0 && keyColumns_ > 0;
    }
    ok = ok && link_.GetFeatureReport(kFeatureKeyToLed, matrix_.keyToLed.data(), kKeyToLedSize);
    ok = ok && link_.GetFeatureReport(kFeatureLedColours, ledColours_.data(), ledColourBytes());
    ok = ok && link_.GetFeatureReport(kFeatureKeyMatrix, keyMatrixTable_.data(), keyRows_ * keyColumns_);
    if (!ok) {
        ClearKeyboardDescription();
        return false;
    }
    valid_ = true;
    return true;
}

bool KeyboardLeds::LedPosition(uint8_t code, int& row, int& column) const {
    const varkel::LedPosition p = decodeLedCode(code);
    row = p.row;
    column = p.column;
    return matrix_.isValidLedCode(code);
}

bool KeyboardLeds::KeyLedPosition(int key, int& row, int& column) const {
    const auto p = matrix_.keyLedPosition(key);
    if (!p) return false;
    row = p->row;
    column = p->column;
    return true;
}

KeyLedColours KeyboardLeds::keyColours() const {
    KeyLedColours keys{};
    // The report holds three colour planes one after the other. With 6 rows of 22 LEDs a plane is
    // 132 bytes, so the LED at row 1, column 2 has p = 24 and its red, green and blue at 24, 156
    // and 288.
    const int plane = matrix_.ledRows * matrix_.ledColumns;
    const int brightness = profiles_.edited().settings.block.brightness;
    for (int i = 0; i < kKeyCount; ++i) {
        int row = 0;
        int column = 0;
        if (!KeyLedPosition(i, row, column)) continue;
        const int p = row * matrix_.ledColumns + column;
        const uint32_t colour = ledColours_[static_cast<std::size_t>(p)] |
                                (ledColours_[static_cast<std::size_t>(plane + p)] << 8) |
                                (static_cast<uint32_t>(ledColours_[static_cast<std::size_t>(2 * plane + p)]) << 16);
        keys[static_cast<std::size_t>(i)] = KeyLedColour{true, colour, KeyShade(brightness, colour)};
    }
    return keys;
}

void KeyboardLeds::RefreshKeyLeds(bool readDevice) {
    if (!view_ || !valid_) return;
    if (!readDevice) {
        view_->showKeyColours(keyColours());
    } else if (link_.GetFeatureReport(kFeatureLedColours, ledColours_.data(), ledColourBytes(), true)) {
        view_->showKeyColours(keyColours());
        Q_EMIT liveColoursRead();
    }
}

void KeyboardLeds::readLiveColours() {
    // A tick that finds the link busy is dropped, not queued.
    if (link_.terminating() || link_.busy() || !view_ || !view_->wantsLiveColours()) return;
    RefreshKeyLeds(true);
}

}  // namespace varkel::device
