#include "keys/function_catalogue.h"

#include <array>

namespace varkel {

namespace {

// The longest rows, Max and Min, use all nine places.
constexpr int kMaxTemplateEvents = 9;
// The low byte 0x0A is the 10 of the delay.
constexpr uint16_t kTenMsDelay = 0xC00A;

// One row of the table below, with its fields in the order the rows list them. The last two have
// defaults, so most rows end after their events.
struct EntryData {
    std::string_view name;
    std::string_view parent;
    bool shown;
    uint8_t type;
    uint8_t code;
    uint8_t repeat;
    // Has to agree with the values listed in events: a smaller number leaves the later values out
    // of the template, and a larger one counts trailing zeros as events.
    int eventCount;
    std::array<uint16_t, kMaxTemplateEvents> events;
    // Cut has code 37 and no row of its own, so its caption is row 37; MacroSelect has code 7 but
    // names row 55.
    int captionRow = -1;                // -1: the row of the function code
    // The row after it must exist, so the last row of the table cannot set this.
    bool sharesNextTemplate = false;    // uses the template of the next entry
};

// clang-format off
constexpr std::array<EntryData, kFunctionEntryCount> kEntries = {{
    {"MacroSelect",      "Macro",      false, 8,   7, 1, 0, {}, 55, true},
    {"MacroManagement",  "",           true,  8,   7, 1, 0, {}, 54},
    {"AssignString",     "",           true,  9, 101, 1, 1, {0x30C0}},
    {"MediaCenter",      "MultiMedia", true,  5,  22, 0, 1, {0x1183}},
    {"PreviousTrack",    "MultiMedia", true,  5,  23, 0, 1, {0x10B6}},
    {"NextTrack",        "MultiMedia", true,  5,  24, 0, 1, {0x10B5}},
    {"PlayPause",        "MultiMedia", true,  5,  25, 0, 1, {0x10CD}},
    {"Stop",             "MultiMedia", true,  5,  26, 0, 1, {0x10B7}},
    {"Mute",             "MultiMedia", true,  5,  27, 0, 1, {0x10E2}},
    {"VolInc",           "MultiMedia", true,  5,  28, 0, 1, {0x10E9}},
    {"VolDec",           "MultiMedia", true,  5,  29, 0, 1, {0x10EA}},
    {"ProfileCycle",     "Profile",    false, 9,  73, 1, 1, {0x30F1}},
    {"ProfileUp",        "Profile",    false, 9,  74, 1, 1, {0x30F2}},
    {"ProfileDown",      "Profile",    false, 9,  75, 1, 1, {0x30F3}},
    {"DpiCycle",         "Dpi",        false, 9,  30, 1, 1, {0x3004}},
    {"DpiInc",           "Dpi",        false, 9,  31, 1, 1, {0x3005}},
    {"DpiDec",           "Dpi",        false, 9,  32, 1, 1, {0x3006}},
    {"ReportRateCycle",  "ReportRate", false, 9,  33, 1, 1, {0x3001}},
    {"ReportRateInc",    "ReportRate", false, 9,  34, 1, 1, {0x3002}},
    {"ReportRateDec",    "ReportRate", false, 9,  35, 1, 1, {0x3003}},
    {"Calculator",       "Window",     true,  7,  63, 0, 1, {0x1192}},
    {"Email",            "Window",     true,  7,  64, 0, 1, {0x118A}},
    {"Favorites",        "Window",     true,  7,  65, 0, 1, {0x122A}},
    {"WebForward",       "Window",     true,  7,  66, 0, 1, {0x1225}},
    {"WebBackward",      "Window",     true,  7,  67, 0, 1, {0x1224}},
    {"WebStop",          "Window",     true,  7,  68, 0, 1, {0x1226}},
    {"MyComputer",       "Window",     true,  7,  46, 0, 1, {0x1194}},
    {"WebRefresh",       "Window",     true,  7,  69, 0, 1, {0x1227}},
    {"ACHome",           "Window",     true,  7,  47, 0, 1, {0x1223}},
    {"WebSearch",        "Window",     true,  7,  70, 0, 1, {0x1221}},
    {"Desktop",          "Window",     true,  7,  52, 0, 2, {0x0800, 0x0007}},
    {"Execute",          "Window",     false, 7,  53, 0, 2, {0x0800, 0x0015}},
    {"CloseWindow",      "Window",     false, 7,  48, 1, 5, {0x0400, 0x003D, 0xC00A, 0x403D, 0x4400}},
    {"Max",              "Window",     false, 7,  50, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x001B, 0xC00A, 0x401B}},
    {"Min",              "Window",     false, 7,  51, 1, 9, {0x0400, 0x002C, 0xC00A, 0x402C, 0x4400, 0xC00A, 0x0011, 0xC00A, 0x4011}},
    {"Cut",              "Editor",     true,  6,  37, 0, 2, {0x0100, 0x001B}},
    {"Copy",             "Editor",     true,  6,  36, 0, 2, {0x0100, 0x0006}},
    {"Paste",            "Editor",     true,  6,  40, 0, 2, {0x0100, 0x0019}},
    {"Cancel",           "Editor",     true,  6,  45, 0, 2, {0x0100, 0x001D}},
    {"Repeat",           "Editor",     false, 6,  42, 0, 2, {0x0100, 0x001C}},
    {"SelectAll",        "Editor",     true,  6,  44, 0, 2, {0x0100, 0x0004}},
    {"Search",           "Editor",     true,  7,  49, 0, 2, {0x0100, 0x0009}},
    {"New",              "Editor",     true,  6,  38, 0, 2, {0x0100, 0x0011}},
    {"Save",             "Editor",     true,  6,  43, 0, 2, {0x0100, 0x0016}},
    {"Open",             "Editor",     true,  6,  39, 0, 2, {0x0100, 0x0012}},
    {"Print",            "Editor",     false, 6,  41, 0, 2, {0x0100, 0x0013}},
    {"MouseBtnLeft",     "",           false, 0,  13, 0, 1, {0x2001}},
    {"MouseBtnRight",    "",           false, 0,  14, 0, 1, {0x2002}},
    {"MouseBtnMid",      "",           false, 0,  15, 0, 1, {0x2004}},
    {"MouseBtnLDBClick", "",           false, 0,  16, 2, 4, {0x2001, 0xC014, 0x6001, 0xC014}},
    {"KeyboardRepeat",   "",           true,  4,  17, 0, 0, {}},
    {"MouseBtnRepeat",   "",           false, 2,  18, 0, 0, {}},
    {"HotKey",           "",           true,  3,  19, 0, 0, {}},
    {"AssignLaunch",     "",           true,  9,  76, 1, 1, {0x3080}},
    {"KeyDisabled",      "",           false, 7,  77, 1, 0, {}},
    {"MouseBtn5F",       "",           false, 0,  21, 0, 1, {0x2010}},
    {"MouseBtn4B",       "",           false, 0,  20, 0, 1, {0x2008}},
    {"ScrollUp",         "",           false, 0,  59, 1, 1, {0x2100}},
    {"ScrollDown",       "",           false, 0,  60, 1, 1, {0x2F00}},
    {"TiltLeft",         "",           false, 0,  57, 0, 1, {0x2080}},
    {"TiltRight",        "",           false, 0,  58, 0, 1, {0x2040}},
    {"FireButton",       "",           false, 0,  61, 0, 2, {0x2001, 0x6001}},
    {"WindowsKey",       "",           false, 7,  62, 0, 1, {0x0800}},
    {"Shift",            "",           false, 9,  56, 1, 1, {0x3007}},
    {"OpenDriver",       "",           false, 9,  71, 1, 1, {0x30F0}},
}};

// Each name has to equal the parent text of its entries, because the menu looks up visibility by
// it; a parent with no match here gets a hidden sub-menu. Caption rows are stated outright, as a
// sub-menu has no function code to take one from.
constexpr std::array<FunctionSubMenu, 7> kSubMenus = {{
    {"Macro",      false,  7},
    {"MultiMedia", true,   8},
    {"Profile",    false, 72},
    {"Dpi",        false,  9},
    {"ReportRate", false, 10},
    {"Window",     true,  12},
    {"Editor",     true,  11},
}};
// clang-format on

// The templates whose block a dialog or the macro window fills carry a
// 10 ms delay in their first event slot without counting it.
bool isDialogFilled(uint8_t type) {
    // The rows of these types all list no events, which leaves the first event slot free for the
    // delay.
    return type == kTypeMacro || type == kTypeKeyRepeat || type == kTypeMouseRepeat || type == kTypeShortcut;
}

// Builds the block from zero, so event slots beyond the listed ones stay at their initial value.
FunctionBlock makeTemplate(const EntryData& e) {
    FunctionBlock b{};
    b.functionType = e.type;
    b.functionCode = e.code;
    b.repeat = e.repeat;
    b.eventCount = static_cast<uint8_t>(e.eventCount);
    for (int i = 0; i < e.eventCount; ++i) b.events[i].set(e.events[static_cast<std::size_t>(i)]);
    // Written after eventCount was set and without raising it: the HotKey template holds 0xC00A in
    // its first slot and still counts 0 events, so sameFunction ignores the delay.
    if (isDialogFilled(e.type)) b.events[0].set(kTenMsDelay);
    return b;
}

// Holds the blocks and the entries that point into them. A copy's entries would still point at the
// blocks of the original, so the object is used only through the single instance in catalogue().
struct Catalogue {
    std::array<FunctionBlock, kFunctionEntryCount> blocks{};
    std::array<FunctionEntry, kFunctionEntryCount> entries{};

    Catalogue() {
        for (std::size_t i = 0; i < kEntries.size(); ++i) blocks[i] = makeTemplate(kEntries[i]);
        for (std::size_t i = 0; i < kEntries.size(); ++i) {
            const EntryData& e = kEntries[i];
            // MacroSelect at index 0 takes block 1, the one of MacroManagement at index 1, so both
            // entries hand out the same pointer.
            const std::size_t own = e.sharesNextTemplate ? i + 1 : i;
            entries[i] = FunctionEntry{e.name, e.parent, e.shown, e.captionRow >= 0 ? e.captionRow : e.code,
                                       &blocks[own]};
        }
    }
};

// A function-local static is built on the first call, so the catalogue is ready even when another
// file's static initialiser asks for it, and concurrent first calls build it once.
const Catalogue& catalogue() {
    static const Catalogue instance;
    return instance;
}

bool sameFunction(const FunctionBlock& a, const FunctionBlock& b) {
    if (a.type() != b.type() || a.repeat != b.repeat || a.eventCount != b.eventCount)
        return false;
    for (int i = 0; i < a.eventCount && i < kMaxEvents; ++i)
        if (a.events[i].get() != b.events[i].get()) return false;
    return true;
}

}  // namespace

std::span<const FunctionEntry, kFunctionEntryCount> functionEntries() { return catalogue().entries; }

std::span<const FunctionSubMenu> functionSubMenus() { return kSubMenus; }

// The comparison is exact and case-sensitive. The result points into the shared catalogue.
const FunctionEntry* findFunctionEntry(std::string_view name) {
    for (const FunctionEntry& e : functionEntries())
        if (e.name == name) return &e;
    return nullptr;
}

// A block of type 5 with repeat 0 and the single event 0x10E2 passes over the rows before Mute,
// which differ in type, repeat, count or event, and returns Mute's template.
const FunctionBlock* findFunctionTemplate(const FunctionBlock& block) {
    for (const FunctionEntry& e : functionEntries())
        if (sameFunction(*e.functionTemplate, block)) return e.functionTemplate;
    return nullptr;
}

bool restoreFunctionCode(FunctionBlock& block) {
    // Zero can stand for a missing code because no row of the table uses it.
    if (block.functionCode != 0) return false;
    const FunctionBlock* match = findFunctionTemplate(block);
    // A block filled by a dialog can end here: a key-repeat block with one counted event differs
    // from the KeyboardRepeat template, which counts none, and keeps code 0.
    if (!match) return false;
    // Only the code is copied, so the block keeps its own type byte, top bit included. In the Mute
    // example the code becomes 27.
    block.functionCode = match->functionCode;
    return true;
}

}  // namespace varkel
