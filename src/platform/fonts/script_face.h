// The face the system prefers for text in a language: what fontconfig
// gives for a sans-serif face with that language, so Chinese captions get a
// font that has their glyphs whatever the user has installed.
#pragma once

#include <string>

namespace varkel::platform {

// The family fontconfig matches for sans-serif text in `language` (an
// RFC 3066 tag as fontconfig takes it: "zh-cn", "zh-tw", "en"). Empty when
// fontconfig finds none.
std::string PreferredFaceForLanguage(const char* language);

}  // namespace varkel::platform
