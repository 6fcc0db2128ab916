#include "skin/dialog_tool_tips.h"

#include <string_view>
#include <utility>

#include "i18n/language_rows.h"
#include "skin/row_text.h"
#include "skin/skin_page.h"

namespace varkel {

void SetDialogToolTips(SkinPage& page, const Localisation& texts) {
    // The names the dialogs' click handlers take as close and as the file
    // chooser.
    constexpr std::pair<std::string_view, int> kTips[] = {
        {"Exit", text::kTipClose},
        {"BUTTON_EXIT", text::kTipClose},
        {"browser1", text::kTipChooseProgramFile},
    };
    for (const auto& [name, row] : kTips) page.SetControlToolTip(name, RowText(texts, row));
}

}  // namespace varkel
