#include "sim/led_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varkel::sim {

namespace {

constexpr int kRows = kLedRows;
constexpr int kColumns = kLedColumns;

struct Colour {
    int r = 0, g = 0, b = 0;
};

Colour FromRgb(const Rgb& c) { return {c.r, c.g, c.b}; }

Colour Scaled(Colour c, double f) {
    f = std::clamp(f, 0.0, 1.0);
    return {static_cast<int>(std::lround(c.r * f)), static_cast<int>(std::lround(c.g * f)),
            static_cast<int>(std::lround(c.b * f))};
}

// Fully saturated hue, h in [0, 1).
Colour Hue(double h) {
    h = h - std::floor(h);
    const double x = h * 6.0;
    const int sector = static_cast<int>(x) % 6;
    const int rise = static_cast<int>(std::lround((x - std::floor(x)) * 255));
    switch (sector) {
        case 0: return {255, rise, 0};
        case 1: return {255 - rise, 255, 0};
        case 2: return {0, 255, rise};
        case 3: return {0, 255 - rise, 255};
        case 4: return {rise, 0, 255};
        default: return {255, 0, 255 - rise};
    }
}

// Position in the current period, 0 to 1.
double Phase(int64_t nowMs, int speed) {
    const int64_t period = EffectPeriodMs(speed);
    const int64_t t = ((nowMs % period) + period) % period;
    return static_cast<double>(t) / static_cast<double>(period);
}

// The selected colour of an effect that owns a list of seven.
Colour ListColour(const SettingsBlock& s, int listIndex, int effect) {
    const int c = std::min<int>(s.effectParams[effect].colourIndex, 6);
    return FromRgb(s.effectColours[listIndex][c]);
}

int ListIndexOf(int effect) {
    for (int i = 0; i < 6; ++i)
        if (kEffectColourListEffects[i] == effect) return i;
    return -1;
}

}  // namespace

int EffectPeriodMs(int speed) {
    static constexpr int kPeriods[4] = {6000, 4000, 2500, 1500};
    return kPeriods[std::clamp(speed, 0, 3)];
}

LedPlanes RenderLeds(const SettingsBlock& s, const ColourArea& colours, int64_t nowMs) {
    LedPlanes out{};
    if (s.lightEnable == 0) return out;
    const double level = std::min<int>(s.brightness, 4) / 4.0;
    if (level <= 0) return out;

    const int slot = s.activeLightSlot & 3;
    const int effect = s.slotEffect[slot];
    const int speed = effect < kEffectCount ? s.effectParams[effect].speed : 0;
    const double phase = Phase(nowMs, speed);
    const int listIndex = ListIndexOf(effect);
    const Colour own = listIndex >= 0 ? ListColour(s, listIndex, effect) : Colour{};
    const KeyColourMap& map = colours.maps[slot];

    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int p = row * kColumns + col;
            Colour c;
            switch (effect) {
                case 0: {  // light trails: a lit column sweeping right, fading behind it
                    const double head = phase * kColumns;
                    double behind = head - col;
                    if (behind < 0) behind += kColumns;
                    c = Scaled(own, 1.0 - behind / 4.0);
                    break;
                }
                case 1: {  // ripple: a ring spreading from the middle
                    const double d = std::hypot(row - (kRows - 1) / 2.0, (col - (kColumns - 1) / 2.0) / 2.0);
                    c = Scaled(own, 1.0 - std::abs(d - phase * 6.0));
                    break;
                }
                case 2:  // all light
                    c = own;
                    break;
                case 3:  // breathe: up and down once a period
                    c = Scaled(own, 1.0 - std::abs(2.0 * phase - 1.0));
                    break;
                case 4:  // colourful cycle: every key the same, changing hue
                    c = Hue(phase);
                    break;
                case 5:  // wave: a rainbow moving across the columns
                    c = Hue(phase + static_cast<double>(col) / kColumns);
                    break;
                case 6: {  // cross: a lit row and column moving together
                    const int r = static_cast<int>(phase * kRows) % kRows;
                    const int k = static_cast<int>(phase * kColumns) % kColumns;
                    c = (row == r || col == k) ? own : Colour{};
                    break;
                }
                case 7:  // two colours, the selected one
                    c = FromRgb(s.twoColours[s.effectParams[7].colourIndex & 1]);
                    break;
                case 8:  // customize: the active slot's per-key map
                    c = {map.red[p], map.green[p], map.blue[p]};
                    break;
                case 9:  // streamer: a rainbow moving along the diagonal
                    c = Hue(phase + static_cast<double>(row + col) / (kRows + kColumns));
                    break;
                case 10: {  // radar: a sector sweeping round the middle
                    const double angle = std::atan2(row - (kRows - 1) / 2.0, col - (kColumns - 1) / 2.0);
                    double a = angle / (2 * M_PI) + 0.5 - phase;
                    a -= std::floor(a);
                    c = Scaled(own, 1.0 - a * 4.0);
                    break;
                }
                default:  // an effect this keyboard does not know: dark
                    break;
            }
            const Colour lit = Scaled(c, level);
            out[p] = static_cast<uint8_t>(lit.r);
            out[kPlaneSize + p] = static_cast<uint8_t>(lit.g);
            out[2 * kPlaneSize + p] = static_cast<uint8_t>(lit.b);
        }
    }
    return out;
}

}  // namespace varkel::sim
