/*
 * Builds, at compile time, a table of 256 rows indexed by Windows virtual-key code and answers
 * lookups in it by key code. Three sources are laid over one another: number names for all rows,
 * then Windows names without a code, then the names and codes of the keys that can be recorded.
 * Lookups by code walk the finished table from row 0 up, while a caller that has a virtual-key
 * code indexes the table directly. The table is constant, so it needs no set-up call.
 */
#include "macros/key_name_table.h"

#include <cstddef>

namespace varkel {

namespace {

// One source row. `vk` is the index the row gets in kTable, so the order of the entries in the
// lists below does not matter, and its 8-bit type keeps the index within the 256 rows. The names
// are views of string literals, which live as long as the program.
struct Entry {
    uint8_t vk;
    std::string_view name;
    uint16_t keyCode;
};

// Keys that can be recorded and shown.
constexpr Entry kCodedKeys[] = {
    {0x08, "Backspace", 0x002A}, {0x09, "TAB", 0x002B},          {0x0D, "Enter", 0x0028},
    {0x13, "Pause", 0x0048},     {0x14, "CapsLock", 0x0039},     {0x1B, "Esc", 0x0029},
    {0x20, "Spacebar", 0x002C},  {0x21, "PageUp", 0x004B},       {0x22, "PageDown", 0x004E},
    {0x23, "End", 0x004D},       {0x24, "Home", 0x004A},         {0x25, "Left", 0x0050},
    {0x26, "Up", 0x0052},        {0x27, "Right", 0x004F},        {0x28, "Down", 0x0051},
    {0x2C, "PrintScreen", 0x0046}, {0x2D, "Insert", 0x0049},     {0x2E, "Delete", 0x004C},
    {0x30, "0", 0x0027},         {0x31, "1", 0x001E},            {0x32, "2", 0x001F},
    {0x33, "3", 0x0020},         {0x34, "4", 0x0021},            {0x35, "5", 0x0022},
    {0x36, "6", 0x0023},         {0x37, "7", 0x0024},            {0x38, "8", 0x0025},
    {0x39, "9", 0x0026},         {0x41, "A", 0x0004},            {0x42, "B", 0x0005},
    {0x43, "C", 0x0006},         {0x44, "D", 0x0007},            {0x45, "E", 0x0008},
    {0x46, "F", 0x0009},         {0x47, "G", 0x000A},            {0x48, "H", 0x000B},
    {0x49, "I", 0x000C},         {0x4A, "J", 0x000D},            {0x4B, "K", 0x000E},
    {0x4C, "L", 0x000F},         {0x4D, "M", 0x0010},            {0x4E, "N", 0x0011},
    {0x4F, "O", 0x0012},         {0x50, "P", 0x0013},            {0x51, "Q", 0x0014},
    {0x52, "R", 0x0015},         {0x53, "S", 0x0016},            {0x54, "T", 0x0017},
    {0x55, "U", 0x0018},         {0x56, "V", 0x0019},            {0x57, "W", 0x001A},
    {0x58, "X", 0x001B},         {0x59, "Y", 0x001C},            {0x5A, "Z", 0x001D},
    {0x5B, "L-WIN", 0x00E3},     {0x5C, "R-WIN", 0x00E7},        {0x5D, "Menu", 0x0065},
    {0x60, "NPAD 0", 0x0062},    {0x61, "NPAD 1", 0x0059},       {0x62, "NPAD 2", 0x005A},
    {0x63, "NPAD 3", 0x005B},    {0x64, "NPAD 4", 0x005C},       {0x65, "NPAD 5", 0x005D},
    {0x66, "NPAD 6", 0x005E},    {0x67, "NPAD 7", 0x005F},       {0x68, "NPAD 8", 0x0060},
    {0x69, "NPAD 9", 0x0061},    {0x6A, "NPAD *", 0x0055},       {0x6B, "NPAD +", 0x0057},
    {0x6D, "NPAD -", 0x0056},    {0x6E, "NPAD .", 0x0063},       {0x6F, "NPAD /", 0x0054},
    {0x70, "F1", 0x003A},        {0x71, "F2", 0x003B},           {0x72, "F3", 0x003C},
    {0x73, "F4", 0x003D},        {0x74, "F5", 0x003E},           {0x75, "F6", 0x003F},
    {0x76, "F7", 0x0040},        {0x77, "F8", 0x0041},           {0x78, "F9", 0x0042},
    {0x79, "F10", 0x0043},       {0x7A, "F11", 0x0044},          {0x7B, "F12", 0x0045},
    {0x7C, "F13", 0x0068},       {0x7D, "F14", 0x0069},          {0x7E, "F15", 0x006A},
    {0x7F, "F16", 0x006B},       {0x80, "F17", 0x006C},          {0x81, "F18", 0x006D},
    {0x82, "F19", 0x006E},       {0x83, "F20", 0x006F},          {0x84, "F21", 0x0070},
    {0x85, "F22", 0x0071},       {0x86, "F23", 0x0072},          {0x87, "F24", 0x0073},
    {0x90, "NumLock", 0x0053},   {0x91, "ScrollLock", 0x0047},   {0xA0, "L-SHIFT", 0x00E1},
    {0xA1, "R-SHIFT", 0x00E5},   {0xA2, "L-CTRL", 0x00E0},       {0xA3, "R-CTRL", 0x00E4},
    {0xA4, "L-ALT", 0x00E2},     {0xA5, "R-ALT", 0x00E6},        {0xA6, "WWW Back", 0x8224},
    {0xA7, "WWW Forward", 0x8225}, {0xA8, "WWW Refresh", 0x8227}, {0xA9, "WWW Stop", 0x8226},
    {0xAA, "WWW Search", 0x8221}, {0xAB, "WWW Favorites", 0x822A}, {0xAC, "WWW Home", 0x8223},
    {0xAD, "Mute", 0x80E2},      {0xAE, "Volume-", 0x80EA},      {0xAF, "Volume+", 0x80E9},
    {0xB0, "Next Track", 0x80B5}, {0xB1, "Prev Track", 0x80B6},  {0xB2, "Stop", 0x80B7},
    {0xB3, "Play/Pause", 0x80CD}, {0xB4, "E-Mail", 0x818A},      {0xB5, "MediaSelect", 0x8183},
    {0xB6, "MyComputer", 0x8194}, {0xB7, "Calculator", 0x8192},  {0xBA, ";:", 0x0033},
    {0xBB, "=+", 0x002E},        {0xBC, ",<", 0x0036},           {0xBD, "-_", 0x002D},
    {0xBE, ".>", 0x0037},        {0xBF, "/?", 0x0038},           {0xC0, "`~", 0x0035},
    {0xDB, "[{", 0x002F},        {0xDC, "\\|", 0x0031},          {0xDD, "]}", 0x0030},
    {0xDE, "'\"", 0x0034},       {0xE2, "\\|", 0x0064},
};

// Windows names of the virtual keys that have no code here.
constexpr Entry kNamedOnly[] = {
    {0x01, "VK_LBUTTON", 0},   {0x02, "VK_RBUTTON", 0},    {0x03, "VK_CANCEL", 0},
    {0x04, "VK_MBUTTON", 0},   {0x05, "VK_XBUTTON1", 0},   {0x06, "VK_XBUTTON2", 0},
    {0x0C, "VK_CLEAR", 0},     {0x10, "VK_SHIFT", 0},      {0x11, "VK_CONTROL", 0},
    {0x12, "VK_MENU", 0},      {0x15, "VK_KANA", 0},       {0x16, "VK_IME_ON", 0},
    {0x17, "VK_JUNJA", 0},     {0x18, "VK_FINAL", 0},      {0x19, "VK_KANJI", 0},
    {0x1A, "VK_IME_OFF", 0},   {0x1C, "VK_CONVERT", 0},    {0x1D, "VK_NONCONVERT", 0},
    {0x1E, "VK_ACCEPT", 0},    {0x1F, "VK_MODECHANGE", 0}, {0x29, "VK_SELECT", 0},
    {0x2A, "VK_PRINT", 0},     {0x2B, "VK_EXECUTE", 0},    {0x2F, "VK_HELP", 0},
    {0x5F, "VK_SLEEP", 0},     {0x6C, "VK_SEPARATOR", 0},  {0x92, "VK_OEM_NEC_EQUAL", 0},
    {0x93, "VK_OEM_FJ_MASSHOU", 0}, {0x94, "VK_OEM_FJ_TOUROKU", 0}, {0x95, "VK_OEM_FJ_LOYA", 0},
    {0x96, "VK_OEM_FJ_ROYA", 0}, {0xDF, "VK_OEM_8", 0},    {0xE1, "VK_OEM_AX", 0},
    {0xE3, "VK_ICO_HELP", 0},  {0xE4, "VK_ICO_00", 0},     {0xE5, "VK_PROCESSKEY", 0},
    {0xE6, "VK_ICO_CLEAR", 0}, {0xE7, "VK_PACKET", 0},     {0xE9, "VK_OEM_RESET", 0},
    {0xEA, "VK_OEM_JUMP", 0},  {0xEB, "VK_OEM_PA1", 0},    {0xEC, "VK_OEM_PA2", 0},
    {0xED, "VK_OEM_PA3", 0},   {0xEE, "VK_OEM_WSCTRL", 0}, {0xEF, "VK_OEM_CUSEL", 0},
    {0xF0, "VK_OEM_ATTN", 0},  {0xF1, "VK_OEM_FINISH", 0}, {0xF2, "VK_OEM_COPY", 0},
    {0xF3, "VK_OEM_AUTO", 0},  {0xF4, "VK_OEM_ENLW", 0},   {0xF5, "VK_OEM_BACKTAB", 0},
    {0xF6, "VK_ATTN", 0},      {0xF7, "VK_CRSEL", 0},      {0xF8, "VK_EXSEL", 0},
    {0xF9, "VK_EREOF", 0},     {0xFA, "VK_PLAY", 0},       {0xFB, "VK_ZOOM", 0},
    {0xFC, "VK_NONAME", 0},    {0xFD, "VK_PA1", 0},        {0xFE, "VK_OEM_CLEAR", 0},
};

// "0x00" .. "0xFF" for the codes Windows leaves unassigned or reserved.
constexpr auto kNumberNames = [] {
    // The position of a digit in this string is its value, so a 4-bit number indexes it directly.
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, kKeyNameRows> names{};
    // The high four bits pick the first digit and the low four the second: 0x5E gives 5 and 14,
    // hence "0x5E". No terminating zero is stored, so a reader has to supply the length 4.
    for (int vk = 0; vk < kKeyNameRows; ++vk)
        names[vk] = {'0', 'x', kHex[vk >> 4], kHex[vk & 15]};
    return names;
}();

// Each later loop overwrites what an earlier one wrote, so the number names must come first and
// stay just where neither list has an entry.
constexpr auto kTable = [] {
    std::array<KeyNameRow, kKeyNameRows> rows{};
    // The length is given because the four characters have no terminator. The views point into
    // kNumberNames, which therefore has to be a namespace-scope constant and not a local of this
    // lambda.
    for (int vk = 0; vk < kKeyNameRows; ++vk) rows[vk] = {std::string_view(kNumberNames[vk].data(), 4), 0};
    // Code 0 marks these rows as keys that cannot be recorded; KeyRecorder::accept drops them.
    for (const Entry& e : kNamedOnly) rows[e.vk] = {e.name, 0};
    // Applied last, so a key listed in both tables would take its name and code from kCodedKeys.
    for (const Entry& e : kCodedKeys) rows[e.vk] = {e.name, e.keyCode};
    return rows;
}();

}  // namespace

const std::array<KeyNameRow, kKeyNameRows>& KeyNameTable() { return kTable; }

// Scans upwards, so the lowest virtual-key code would win if two rows shared a code. 0x0028 stops
// at row 13 (0x0D, Enter); 0x0058 has no row and gives nullopt.
std::optional<int> KeyNameRowOfCode(uint16_t keyCode) {
    // Every row without a code holds 0, so without this test the search would return row 0 for it.
    if (keyCode == 0) return std::nullopt;
    for (int vk = 0; vk < kKeyNameRows; ++vk)
        if (kTable[vk].keyCode == keyCode) return vk;
    return std::nullopt;
}

// Names are not unique: 0x0031 and 0x0064 both give "\|", so a name does not always lead back to
// one code.
std::optional<std::string_view> KeyNameOfCode(uint16_t keyCode) {
    // Tested first because no row of the table carries this code; the row search would find
    // nothing.
    if (keyCode == kKeypadEnterCode) return kKeypadEnterName;
    if (const auto vk = KeyNameRowOfCode(keyCode)) return kTable[*vk].name;
    return std::nullopt;
}

}  // namespace varkel
