// Colours and type of the default skin: dark graphite surfaces with one warm
// amber accent, the colour the program uses for pressed button texts.
#pragma once

#include <QColor>
#include <QFont>

namespace varkel::skinart {

namespace colour {
inline const QColor kOuter{0x0f, 0x10, 0x12};       // window edge and gaps
inline const QColor kSurface{0x17, 0x19, 0x1c};     // window body
inline const QColor kCard{0x1f, 0x22, 0x26};        // section cards
inline const QColor kCardEdge{0x2d, 0x31, 0x37};    // card outline
inline const QColor kRaised{0x2c, 0x30, 0x36};      // button face, top
inline const QColor kRaisedLow{0x22, 0x25, 0x2a};   // button face, bottom
inline const QColor kWell{0x0d, 0x0e, 0x10};        // recessed fields
inline const QColor kHairline{0x3a, 0x3f, 0x46};    // bevel light edge
inline const QColor kGlyph{0x9a, 0x9f, 0xa6};       // icons at rest
inline const QColor kGlyphOver{0xe2, 0xe4, 0xe7};   // icons under the mouse
inline const QColor kGlyphDisabled{0x4a, 0x4e, 0x54};
inline const QColor kAccent{0xfa, 0xc8, 0x8c};      // the warm amber (packed 0x8CC8FA)
inline const QColor kAccentDeep{0xc9, 0x8a, 0x45};  // amber in shadow
inline const QColor kAccentDark{0x4a, 0x36, 0x22};  // amber glow on graphite
inline const QColor kLegend{0xc9, 0xcd, 0xd3};      // key legends
inline const QColor kMaskTransparent{0xff, 0xff, 0xff};
inline const QColor kMaskOpaque{0x80, 0x80, 0x80};  // shaped, but not tinted
inline const QColor kMaskTint{0x00, 0x00, 0x00};    // where key colours show
}  // namespace colour

// Type for the few texts the artwork carries (brand, key legends, modifier
// names): DejaVu, which every Debian desktop has.
QFont ArtFont(int pixelSize, bool bold = false, double letterSpacing = 0);

}  // namespace varkel::skinart
