// The system's reason for a failed file operation in the interface
// language: the common error numbers have rows of their own in the language
// tables; any other error keeps the system's own words.
#pragma once

#include <string>
#include <system_error>

#include "i18n/language_tables.h"

namespace varkel {

// The language row of an error number (EACCES, EROFS, ENOSPC, ...); -1 for
// one without a row.
int ErrorReasonRow(int errorNumber);

// `error` said in the current language of `texts`, as UTF-8.
std::string ErrorReason(const Localisation& texts, const std::error_code& error);

}  // namespace varkel
