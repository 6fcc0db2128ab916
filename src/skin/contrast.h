// Contrast between two colours as the accessibility guidelines reckon it:
// from 1 (the same) to 21 (black on white). Texts want at least 4.5, other
// marks such as a focus ring at least 3.
#pragma once

#include <QRgb>

#include <algorithm>
#include <cmath>

namespace varkel {

constexpr double kTextContrast = 4.5;
constexpr double kMarkContrast = 3.0;

inline double RelativeLuminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double ContrastRatio(QRgb a, QRgb b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `wanted`, or white or black (whichever stands out more) where `wanted`
// does not stand out `least` from `ground`.
inline QRgb ReadableOn(QRgb ground, QRgb wanted, double least = kTextContrast) {
    if (ContrastRatio(wanted, ground) >= least) return wanted;
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    return ContrastRatio(white, ground) >= ContrastRatio(black, ground) ? white : black;
}

// A placeholder's colour: the text's, a third of the way to the ground, as
// far as it still reads; the text's own where no step does.
inline QRgb PlaceholderOn(QRgb ground, QRgb text) {
    for (double towards = 0.35; towards > 0.0; towards -= 0.05) {
        auto mix = [&](int t, int g) { return static_cast<int>(t + (g - t) * towards + 0.5); };
        const QRgb hint = qRgb(mix(qRed(text), qRed(ground)), mix(qGreen(text), qGreen(ground)),
                               mix(qBlue(text), qBlue(ground)));
        if (ContrastRatio(hint, ground) >= kTextContrast) return hint;
    }
    return text;
}

}  // namespace varkel
