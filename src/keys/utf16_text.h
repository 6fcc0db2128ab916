// Conversion of the UTF-16 texts of the binary records into the UTF-8 text
// that captions and the command-line tool use.
#pragma once

#include <string>
#include <string_view>

namespace varkel {

// Converts UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace varkel
