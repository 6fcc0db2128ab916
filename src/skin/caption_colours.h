// The colours the program gives captions and their states on the default
// skin's dark pages, packed as the skin format packs them: 0x00BBGGRR, red in
// the low byte.
#pragma once

#include "skin/skin_image.h"

namespace varkel {

inline constexpr PackedColour kWhite = 0xFFFFFF;
inline constexpr PackedColour kGrey = 0xA8A8A8;  // stands out 4.5:1 from the darkest of the skin's grounds
inline constexpr PackedColour kLightGrey = 0xC0C0C0;
inline constexpr PackedColour kButtonDown = 0x8CC8FA;
// A hint that warns: readable red on the dark dialogs.
inline constexpr PackedColour kWarningRed = 0x4F5AFF;  // #FF5A4F

}  // namespace varkel
