#include "i18n/error_reasons.h"

#include <cerrno>
#include <utility>

#include "i18n/language_rows.h"

namespace varkel {

int ErrorReasonRow(int errorNumber) {
    constexpr std::pair<int, int> kRows[] = {
        {EACCES, text::kReasonAccessDenied},   {EROFS, text::kReasonReadOnly},
        {ENOSPC, text::kReasonDiskFull},       {ENOENT, text::kReasonNoSuchFile},
        {EISDIR, text::kReasonIsAFolder},      {ENOTDIR, text::kReasonNotAFolder},
        {EEXIST, text::kReasonFileExists},     {EDQUOT, text::kReasonQuotaExceeded},
        {EIO, text::kReasonInputOutput},       {EPERM, text::kReasonNotPermitted},
        {ENAMETOOLONG, text::kReasonNameTooLong},
    };
    for (const auto& [number, row] : kRows)
        if (number == errorNumber) return row;
    return -1;
}

std::string ErrorReason(const Localisation& texts, const std::error_code& error) {
    // Error numbers come in both categories: std::errc and the system's.
    const bool errorNumber = error.category() == std::generic_category() || error.category() == std::system_category();
    const int row = errorNumber ? ErrorReasonRow(error.value()) : -1;
    if (row >= 0) {
        const std::string_view text = texts.LanguageText(row);
        if (!text.empty()) return std::string(text);
    }
    return error.message();
}

}  // namespace varkel
