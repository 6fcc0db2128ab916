// The rows of the three language tables.
#pragma once

#include <span>
#include <string_view>

#include "i18n/language_tables.h"

namespace varkel {

std::span<const std::string_view, kLanguageRows> LanguageTableRows(Language table);

}  // namespace varkel
