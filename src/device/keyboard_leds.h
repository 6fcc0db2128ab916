// The keyboard's own description of its geometry (LED matrix, key to LED
// table, key matrix), read once per connection, and the live key colours
// handed to whichever view is attached, on demand and at each tick of the
// clock that the window keeps while it can be seen.
#pragma once

#include <QObject>

#include <array>
#include <cstdint>

#include "keys/key_table.h"
#include "profiles/profile_set.h"

namespace varkel::device {

class DeviceLink;

// One key as the keyboard page paints it: the live colour (0x00BBGGRR) and
// the shade (alpha) that goes with the profile's brightness.
struct KeyLedColour {
    bool lit = false;  // false: the key has no valid LED and is not painted
    uint32_t colour = 0;
    int shade = 0;
};
using KeyLedColours = std::array<KeyLedColour, kKeyCount>;

// What the keyboard page offers the link.
class KeyLedView {
public:
    virtual ~KeyLedView() = default;
    // The window is in its normal state, visible and in front, and the user
    // is not drawing a selection on the keyboard page.
    virtual bool wantsLiveColours() const = 0;
    virtual void showKeyColours(const KeyLedColours& keys) = 0;
};

// The shade of a lit key: 50, 80, 110, 140 for brightness 1 to 4 (values
// outside taken as the nearest); a black key always gets 50.
int KeyShade(int brightness, uint32_t colour);

class KeyboardLeds : public QObject {
    Q_OBJECT
public:
    KeyboardLeds(DeviceLink& link, ProfileSet& profiles, QObject* parent = nullptr);

    // The keyboard page; nullptr while it does not exist.
    void setView(KeyLedView* view) { view_ = view; }

    void ClearKeyboardDescription();
    // Reads reports 16, 17, 19 and 18; on any failure, or a count of 0, the
    // description stays cleared and false is returned.
    bool ReadKeyboardDescription();
    bool valid() const { return valid_; }

    // Always gives row and column; true only for a valid code.
    bool LedPosition(uint8_t code, int& row, int& column) const;
    bool KeyLedPosition(int key, int& row, int& column) const;

    // The colours of the 110 keys from the last LED colours read.
    KeyLedColours keyColours() const;
    // Repaints the attached view; with `readDevice` reads report 19 first.
    void RefreshKeyLeds(bool readDevice);

    const KeyMatrix& matrix() const { return matrix_; }
    int keyRows() const { return keyRows_; }
    int keyColumns() const { return keyColumns_; }
    const std::array<uint8_t, 256>& keyMatrixTable() const { return keyMatrixTable_; }

    // One tick of the live colours: reads and repaints them unless the link
    // is busy or ending, or the view does not want them now.
    void readLiveColours();

Q_SIGNALS:
    // The colours were read from the keyboard and shown.
    void liveColoursRead();

private:
    int ledColourBytes() const { return matrix_.ledRows * matrix_.ledColumns * 3; }

    DeviceLink& link_;
    ProfileSet& profiles_;
    KeyLedView* view_ = nullptr;
    bool valid_ = false;
    std::array<uint8_t, 7> description_{};
    KeyMatrix matrix_;
    int keyRows_ = 0;
    int keyColumns_ = 0;
    std::array<uint8_t, 256> keyMatrixTable_{};
    std::array<uint8_t, 768> ledColours_{};
};

}  // namespace varkel::device
