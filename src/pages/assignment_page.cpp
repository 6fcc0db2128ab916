/*
 * Keeps the controls of the key-assignment page in step with the edited profile. Setup must run
 * first, since it stores the page pointer that refreshing and click handling need; until then both
 * do nothing. Refreshing reads game mode, options and slot captions out of the profile, and clicks
 * write game mode and options back through EditEdited. A click on a slot button edits nothing here
 * but goes to the menu opener, and the slot's caption is renewed by a refresh call.
 */
#include "pages/assignment_page.h"

#include <QString>

#include "i18n/language_tables.h"
#include "keys/slot_caption.h"
#include "skin/caption_colours.h"
#include "skin/skin_page.h"

namespace varkel::pages {

namespace {

constexpr std::array<std::string_view, 2> kGameModeControls = {"G Mode On", "G Mode Off"};
constexpr char kAlwaysOnOption[] = "G Mode Option Dis win";

// Control numbers start at 1 and slots at 0, so callers pass slot + 1: slot 0 belongs to
// MacroExtRect1.
std::string Numbered(const char* stem, int number) { return stem + std::to_string(number); }

}  // namespace

// The profile set and the texts are kept by reference, so both must outlive the page. An empty
// menu opener is allowed and makes slot clicks do nothing.
AssignmentPage::AssignmentPage(ProfileSet& profiles, const Localisation& texts, MenuOpener openAssignmentMenu)
    : profiles_(profiles), texts_(texts), openAssignmentMenu_(std::move(openAssignmentMenu)) {}

void AssignmentPage::setUpAssignmentPage(SkinPage& page) {
    page_ = &page;
    for (int i = 0; i < kProgrammableKeys; ++i) {
        page.SetControlTextStates(kSlotButtons[i], {}, {10, kFontBold, kGrey}, {10, kFontBold, kLightGrey}, {10, kFontBold, kButtonDown}, {.align = TextAlign::Centre});
        // The chevron beside each button is part of it: hovering either
        // lights both, and a click on either opens the key's menu.
        page.AttachControlLabel(kSlotButtons[i], Numbered("MacroExtRect", i + 1), true);
        page.AttachControlLabel(Numbered("MacroExtRect", i + 1), kSlotButtons[i], true);
        page.SetControlText(Numbered("MacroLabel", i + 1), {}, {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    }
    // Both column headings as on the other pages: 12-point white bold.
    for (std::string_view heading : {"Macro Button Caption", "G Mode Function Caption"})
        page.SetControlText(heading, {}, {12, kFontBold, kWhite});
    page.MakeCheckControls(kGameModeControls, 0);
    for (std::string_view name : kGameModeControls)
        page.SetControlText(name, {}, {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    for (const GameModeOptionControl& option : kGameModeOptions) {
        page.MakeCheckControl(option.name, -1);
        page.SetControlText(std::string(option.name) + " Caption", {}, {10, 0, kGrey});
    }
    page.SetControlChecked(kAlwaysOnOption, true);
    page.SetControlEnabled(kAlwaysOnOption, false);
}

void AssignmentPage::refreshAssignmentPage() {
    if (!page_) return;
    const SettingsBlock& settings = profiles_.edited().settings.block;
    page_->SetControlChecked(settings.gameMode == 0 ? "G Mode Off" : "G Mode On", true);
    refreshSlotCaptions(-1);
    for (const GameModeOptionControl& option : kGameModeOptions)
        page_->SetControlChecked(option.name, option.bit == 0 || (settings.gameModeOptions & option.bit) != 0);
}

void AssignmentPage::refreshSlotCaptions(int slot) {
    if (!page_ || slot >= kProgrammableKeys) return;
    // Any negative slot spans 0 to 3, while slot 2 gives first = last = 2 and touches one button.
    const int first = slot < 0 ? 0 : slot;
    const int last = slot < 0 ? kProgrammableKeys - 1 : slot;
    for (int k = first; k <= last; ++k)
        page_->SetControlCaption(kSlotButtons[k], QString::fromStdString(slotCaption(profiles_.edited(), k, texts_)));
    page_->FlushSkinPage(false);
}

void AssignmentPage::onAssignmentPageClick(const SkinControl& control) {
    if (!page_) return;
    for (int k = 0; k < kProgrammableKeys; ++k) {
        if (control.name == kSlotButtons[k] || control.name == Numbered("MacroExtRect", k + 1)) {
            // The menu opens under the button whichever part was clicked.
            const SkinControl* button = page_->FindSkinControl(kSlotButtons[k]);
            if (openAssignmentMenu_ && button) openAssignmentMenu_(k, *page_, *button);
            return;
        }
    }
    if (control.name == "G Mode On" || control.name == "G Mode Off") {
        profiles_.EditEdited([&](ProfileRecord& r) { r.settings.block.gameMode = control.name == "G Mode On" ? 1 : 0; });
        return;
    }
    for (const GameModeOptionControl& option : kGameModeOptions) {
        // An option with bit 0 has nothing stored, so a click on it must not edit the profile.
        if (control.name != option.name || option.bit == 0) continue;
        profiles_.EditEdited([&](ProfileRecord& r) {
            uint8_t& options = r.settings.block.gameModeOptions;
            // The control's checked flag must already hold the new state here. With options 5 and
            // bit 4, unchecking gives 5 & ~4 = 1 and leaves the other bits alone; the operators
            // work in int, hence the cast back.
            options = static_cast<uint8_t>(control.checked ? options | option.bit : options & ~option.bit);
        });
    }
}

}  // namespace varkel::pages
