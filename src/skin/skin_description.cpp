/*
 * Turns the bytes of a skin description into a SkinDescription and works out where each control
 * sits. ReadSkinDescription loads the file and hands its bytes to ParseSkinDescription, which
 * copies the picture names and passes each control value to ParseControlLine. A bad value drops
 * only its own control, not the rest of the description. GeometryOf is a separate step on a parsed
 * line, and nothing here keeps state between calls.
 */
#include "skin/skin_description.h"

#include "profiles/atomic_file.h"

// The Debian header keeps the template bodies behind SI_IMPLEMENTATION;
// description files are read as bytes, without conversion.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cctype>
#include <list>

namespace varkel {
namespace {

constexpr size_t kMaxDescriptionBytes = size_t{4} << 20;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads one "%d" at `pos`: blanks, an optional sign, at least one digit.
std::optional<int> ReadNumber(std::string_view s, size_t& pos) {
    // Works on a copy, so a failed read leaves `pos` where it was.
    size_t p = pos;
    while (p < s.size() && IsSpace(s[p])) ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        negative = s[p] == '-';
        ++p;
    }
    if (p >= s.size() || !std::isdigit(static_cast<unsigned char>(s[p]))) return std::nullopt;
    int64_t value = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        // Clamping at every digit keeps the running value at 1048576 or less, so the
        // multiplication cannot overflow however many digits follow.
        value = std::min<int64_t>(value * 10 + (s[p] - '0'), kMaxSkinCoordinate);
        ++p;
    }
    pos = p;
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::optional<ControlLine> ParseControlLine(std::string_view value) {
    ControlLine line;
    const size_t comma = value.find(',');
    line.name = std::string(value.substr(0, comma));
    if (line.name.empty() || line.name.size() > kMaxControlNameLength) return std::nullopt;
    if (comma != std::string_view::npos) {
        int* fields[] = {&line.x, &line.y, &line.w, &line.h, &line.a, &line.b, &line.c, &line.d};
        size_t pos = comma + 1;
        for (size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0) {
                // Text left after a number ends the parse too: in "ok,10,20px,30,40" y is 20, but
                // w and h stay 0 and the line is refused.
                if (pos >= value.size() || value[pos] != ',') break;
                ++pos;
            }
            const auto number = ReadNumber(value, pos);
            if (!number) break;
            *fields[i] = *number;
        }
    }
    if (line.w <= 0 || line.h <= 0) return std::nullopt;
    return line;
}

ControlGeometry GeometryOf(const ControlLine& l) {
    ControlGeometry g;
    g.rect = {l.x, l.y, l.x + l.w, l.y + l.h};
    g.textRect = g.rect;
    // A line that stops after h has c and d at -1 and lands here with a zero slant, so the caption
    // gets the whole rectangle. With x = 10, w = 100 and a = 8 the caption runs from 18 to 110;
    // with a = -8, from 10 to 102.
    if (l.c < 0 && l.d < 0) {
        g.slantX = l.a;
        g.slantY = l.b;
        if (l.a > 0) g.textRect.left += l.a;
        if (l.a < 0) g.textRect.right += l.a;
        return g;
    }
    if (l.c > 0 && l.a >= l.x && l.a + l.c <= l.x + l.w) {
        g.textRect.left = l.a;
        g.textRect.right = l.a + l.c;
    }
    if (l.d > 0 && l.b >= l.y && l.b + l.d <= l.y + l.h) {
        g.textRect.top = l.b;
        g.textRect.bottom = l.b + l.d;
    }
    return g;
}

SkinDescription ParseSkinDescription(std::span<const uint8_t> text) {
    SkinDescription out;
    CSimpleIniA ini;  // section and key names compare case-insensitively
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    if (ini.LoadData(reinterpret_cast<const char*>(text.data()), text.size()) < 0) return out;

    auto screen = [&](const char* key) { return std::string(ini.GetValue("SCREEN", key, "")); };
    out.normal = screen("Normal");
    out.over = screen("Over");
    out.down = screen("Down");
    out.disable = screen("Disable");
    out.mask = screen("Mask");

    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys("BUTTONPOS", keys);
    // The names do not come back in file order, so they are sorted by when they were loaded.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& key : keys) {
        const char* value = ini.GetValue("BUTTONPOS", key.pItem, "");
        if (value == nullptr || *value == '\0') continue;
        if (auto line = ParseControlLine(value)) out.controls.push_back(std::move(*line));
    }
    return out;
}

std::optional<SkinDescription> ReadSkinDescription(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto bytes = ReadWholeFile(path, kMaxDescriptionBytes);
    if (!bytes) return std::nullopt;
    return ParseSkinDescription(*bytes);
}

}  // namespace varkel
