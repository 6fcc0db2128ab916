// The assignment page: the four programmable keys P1 to P4 with the
// function of each as the caption of its button, game mode on or off, and
// the game-mode options. A slot button opens the assignment menu through
// the handler given; every other change goes into the edited profile at
// once and reaches the keyboard when the profile is applied.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "profiles/profile_set.h"

namespace varkel {
class Localisation;
class SkinPage;
struct SkinControl;
}  // namespace varkel

namespace varkel::pages {

inline constexpr std::array<std::string_view, kProgrammableKeys> kSlotButtons = {"Macro Button1", "Macro Button2",
                                                                                 "Macro Button3", "Macro Button4"};

// A game-mode option control and its bit in the options byte (0: none).
struct GameModeOptionControl {
    std::string_view name;
    uint8_t bit;
};
inline constexpr std::array<GameModeOptionControl, 6> kGameModeOptions = {{
    {"G Mode Option Dis Alt_Tab", kDisableAltTab},
    {"G Mode Option Dis Alt_F4", kDisableAltF4},
    {"G Mode Option Dis Shift_Tab", kDisableShiftTab},
    {"G Mode Option Dis win", 0},  // always on; shown checked and disabled
    {"G Mode Option Swap Macro", kSwapMacroKeysF1F4},
    {"G Mode Option Swap WASD", kSwapWasdArrows},
}};

class AssignmentPage {
public:
    // `openAssignmentMenu` (slot, page, clicked button) pops the menu up.
    using MenuOpener = std::function<void(int slot, SkinPage& page, const SkinControl& button)>;

    AssignmentPage(ProfileSet& profiles, const Localisation& texts, MenuOpener openAssignmentMenu);

    void setUpAssignmentPage(SkinPage& page);
    void refreshAssignmentPage();
    void onAssignmentPageClick(const SkinControl& control);
    // Slot 0 to 3 refreshes one button's caption, -1 all four.
    void refreshSlotCaptions(int slot);

private:
    ProfileSet& profiles_;
    const Localisation& texts_;
    MenuOpener openAssignmentMenu_;
    SkinPage* page_ = nullptr;
};

}  // namespace varkel::pages
