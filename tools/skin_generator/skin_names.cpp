/*
 * Builds the fixed lists of control names and image file names that describe the default skin. One
 * helper per larger page assembles its names, using Numbered for runs and Append for joining, and
 * DefaultSkinPages pairs each list with its description file. The public functions keep their
 * lists in function-local statics, so a list is built on the first call and later calls return a
 * reference to the same object. The strings are lookup keys: case, spaces, underscores and unusual
 * spellings are part of the name and must agree with what the windows ask for.
 */
#include "skin_names.h"

#include "keys/key_table.h"

namespace varkel::skinart {
namespace {

// Both bounds are included, and nothing is put between prefix and number: Numbered("Profile", 1,
// 5) gives "Profile1" to "Profile5". A prefix that needs a space must bring it along. If first is
// greater than last the result is empty.
std::vector<std::string> Numbered(const std::string& prefix, int first, int last,
                                  const std::string& suffix = "") {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(prefix + std::to_string(i) + suffix);
    return out;
}

// Copies the names onto the end, keeping their order and any duplicates. The two arguments must be
// different vectors, because inserting a vector's own range into itself is undefined. Callers may
// pass a braced list, which becomes a temporary vector for the call.
void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

std::vector<std::string> MainPage() {
    std::vector<std::string> n = {"Performance Page", "Backlight Page", "Assignment Page",
                                  "Performance Page Ext", "Backlight Page Ext",
                                  "Assignment Page Ext"};
    // These five are written without a space, unlike the "Profile 1 name" entries added further
    // down; "Profile3" and "Profile 3 name" are separate controls and both are needed.
    Append(n, Numbered("Profile", 1, 5));
    Append(n, {"Create", "Load", "Save", "Edit"});
    // The button here is "Ok", while the dialogs list "OK". As strings these differ, so one cannot
    // be swapped for the other.
    Append(n, {"Min", "Exit", "Ok", "Apply", "Cancel", "Help", "Web1", "Page Pos", "Language",
               "Default Setting", "Reload", "Keyboard Pos"});
    for (int i = 1; i <= 5; ++i) n.push_back("Profile " + std::to_string(i) + " name");
    n.push_back("Version");
    n.push_back("Firmware Version");
    return n;
}

std::vector<std::string> PerformancePage() {
    // The program also fills "Key Std Mode Caption" and "Key Game Mode
    // Caption" where a skin has them; this one names the modes on their
    // buttons only.
    return {"Key Std Mode",         "Key Game Mode",         "Key Mode Caption",  "Repeat Delay",
            "Repeat Delay Ext Rect", "Repeat Speed",         "Repeat Speed Ext Rect",
            "Repeat Delay Caption", "Repeat Speed Caption",  "Slow Caption",
            "Fast Caption",         "Repeat Speed Slow Caption", "Repeat Speed Fast Caption",
            "Repeat Delay Test",    "Test Repeat Caption"};
}

// Mixes generated and literal names whose spacing differs: the run gives "Basic Color1" to "Basic
// Color7", but the two extra colours are "Basic Color A1" and "Basic Color A2", with a space
// before the A. Copy the exact form when extending either group.
std::vector<std::string> BacklightPage() {
    std::vector<std::string> n = Numbered("LightEffect", 1, 4);
    Append(n, Numbered("LightEffectExtRect", 1, 4));
    n.push_back("Backlight Effect");
    Append(n, Numbered("Basic Color", 1, 7));
    Append(n, {"Basic Color A1", "Basic Color A2", "Basic Color A1 Caption",
               "Basic Color A2 Caption", "Color Preview", "Color Preview R", "Color Preview G",
               "Color Preview B", "Color Preview Edit R", "Color Preview Edit G",
               "Color Preview Edit B", "Color Select Panel", "Color Select Panel1", "Brightness",
               "Brightness Ext Rect", "Speed", "Speed Ext Rect", "Color Change",
               "Backlight Effect Caption", "Basic Color Caption", "Brightness Caption",
               "Speed Caption", "Brightness Dark Caption", "Brightness Light Caption",
               "Speed Slow Caption", "Speed Fast Caption", "Color Preview R Caption",
               "Color Preview G Caption", "Color Preview B Caption", "Color Preview Caption"});
    return n;
}

// Holds the base names only; AssignmentPage derives the caption names from them. An option added
// here therefore gains its caption entry without a second edit.
const std::vector<std::string>& GameModeOptions() {
    static const std::vector<std::string> options = {
        "G Mode Option Dis Alt_Tab", "G Mode Option Dis Alt_F4", "G Mode Option Dis Shift_Tab",
        "G Mode Option Dis win",     "G Mode Option Swap Macro", "G Mode Option Swap WASD"};
    return options;
}

std::vector<std::string> AssignmentPage() {
    std::vector<std::string> n = Numbered("Macro Button", 1, 4);
    Append(n, Numbered("MacroExtRect", 1, 4));
    Append(n, Numbered("MacroLabel", 1, 4));
    // Without "G Mode On Caption" and "G Mode Off Caption": the states are
    // named on their buttons.
    Append(n, {"Macro Button Caption", "G Mode On", "G Mode Off", "G Mode Function Caption"});
    // Each option yields two neighbouring entries, for example "G Mode Option Dis win" and "G Mode
    // Option Dis win Caption". The six options make twelve names.
    for (const auto& option : GameModeOptions()) {
        n.push_back(option);
        n.push_back(option + " Caption");
    }
    return n;
}

// Takes its names from the key table instead of repeating them, so position i in the list is key
// index i, from 0 to kKeyCount - 1. Changing a key's name in the table changes the control name
// expected on this page too.
std::vector<std::string> KeyboardPage() {
    std::vector<std::string> n;
    for (int i = 0; i < kKeyCount; ++i) n.emplace_back(keyName(i));
    return n;
}

// The text dialog (profile name, launch program, send string) ends with OK,
// Cancel or the close cross; the other names its handler accepts are
// alternatives for skins that call their buttons differently.
std::vector<std::string> TextDialog(bool nameBox, bool browse) {
    // Four names are shared by all three dialogs; the flags add to them. With nameBox false and
    // browse true the list has 4 + 1 + 3 = 8 names, with both true it has 9, with both false 7.
    std::vector<std::string> n = {"Title Caption", "Hint Caption", "Hint1 Caption",
                                  "Gaming path to executeable"};
    if (nameBox) n.push_back("Profile name");
    if (browse) n.push_back("browser1");
    Append(n, {"OK", "Cancel", "Exit"});
    return n;
}

// Several entries look like duplicates but are distinct keys, such as "BUTTON_Start_Record" and
// "BUTTON_Record_Start", or "BUTTON_Delay_ON" and "BUTTON_Delay_ON_OFF". Keep them apart when
// tidying the list.
std::vector<std::string> MacroManagerPage() {
    return {"Title Msg Caption",
            "Macro Name Caption",
            "Macro Data Caption",
            "Delay On Caption",
            "Delay Off Caption",
            "Delay On Fixed Caption",
            "Loop Times Caption",
            "Loop Times Until Press Caption",
            "Loop Times Until Release Caption",
            "BUTTON_New",
            "BUTTON_Delete",
            "BUTTON_Copy",
            "OK",
            "Cancel",
            "Exit",
            "BUTTON_Start_Record",
            "BUTTON_Record_Start",
            "BUTTON_Record_Stop",
            "BUTTON_Delay_ON",
            "BUTTON_Delay_OFF",
            "BUTTON_Delay_ON_FIXED",
            "BUTTON_LoopTimes",
            "BUTTON_LoopTimes_Until_Press",
            "BUTTON_LoopTimes_Until_Release",
            "BUTTON_Delay_ON_OFF",
            "BUTTON_LoopTimes_ON_OFF",
            "Edit_Times",
            "Edit_Fixed_Delay",
            "BUTTON_List_MacroName",
            "BUTTON_List_key_sequence",
            "repeat1",
            "repeat2",
            "repeat3"};
}

}  // namespace

const std::vector<PageNames>& DefaultSkinPages() {
    // Filling the table on first use means the key names are read then, not during static
    // initialisation of this source. Initialisation of a local static runs once even with several
    // threads, and the returned reference stays valid until the statics are destroyed at exit.
    static const std::vector<PageNames> pages = {
        {"skin_config.ini", MainPage()},
        {"skin_performance.ini", PerformancePage()},
        {"skin_backlight.ini", BacklightPage()},
        {"skin_assignment.ini", AssignmentPage()},
        {"skin_keyboard.ini", KeyboardPage()},
        {"skin_message.ini",
         {"Caption Title", "Caption Message", "Caption Message1", "BUTTON_OK1", "BUTTON_OK",
          "BUTTON_CANCEL", "BUTTON_EXIT"}},
        {"skin_profile.ini", TextDialog(true, true)},
        {"skin_lanuch_program.ini", TextDialog(false, true)},
        {"skin_send_string.ini", TextDialog(false, false)},
        {"skin_shortcut.ini",
         {"Title Msg Caption", "Single Key Hint", "OK", "Cancel", "Exit", "None", "Ctrl", "Shift",
          "Alt", "Win+", "Single Key"}},
        {"skin_fire_click.ini", {"Title Msg Caption", "btn", "speed", "times", "OK", "Cancel", "Exit"}},
        {"skin_macro_manager.ini", MacroManagerPage()},
    };
    return pages;
}

// Bitmaps and JPEGs are mixed on purpose of the name alone: SaveSkinImage chooses the encoding by
// extension, so a file saved through it changes format when its extension here changes.
const std::vector<std::string>& SeparateImageFiles() {
    static const std::vector<std::string> files = {
        "Backlight_1_color1_normal.bmp", "Backlight_1_color1_over.bmp",
        "Backlight_1_color1_down.bmp",   "Backlight_color_normal.bmp",
        "Backlight_color_over.bmp",      "Backlight_color_down.bmp",
        "Backlight_color_disable.bmp",   "start_record_normal.jpg",
        "start_record_over.jpg",         "start_record_down.jpg",
        "stop_record_normal.jpg",        "stop_record_over.jpg",
        "stop_record_down.jpg"};
    return files;
}

const std::vector<std::string>& ThumbImageFiles() {
    // Ordered up, down, left, right, with the plain image before its "_dis" partner; index 5, for
    // instance, is "scroll_arrow_left_dis.bmp".
    static const std::vector<std::string> files = {
        "scroll_arrow_up.bmp",    "scroll_arrow_up_dis.bmp",   "scroll_arrow_down.bmp",
        "scroll_arrow_down_dis.bmp", "scroll_arrow_left.bmp", "scroll_arrow_left_dis.bmp",
        "scroll_arrow_right.bmp", "scroll_arrow_right_dis.bmp"};
    return files;
}

// SaveSkinImage does not suit these names: whatever does not end in ".jpg" it writes as BMP data,
// which is not an icon file.
const std::vector<std::string>& TrayIconFiles() {
    static const std::vector<std::string> files = {"Icon.ico", "IconUnplug.ico"};
    return files;
}

}  // namespace varkel::skinart
