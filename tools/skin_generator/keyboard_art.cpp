/*
 * Lays out a full-size keyboard as key controls and paints its body and caps. A static table holds
 * the place of each key in key units with its legends; AddKeyboardKeys joins it by name to the key
 * table and turns the units into pixel rectangles on the page. DrawKey later paints one such
 * control in one state from its rectangle and legends, and is reached through DrawControl, which
 * sets up the painter and restores it. The chassis has to be painted before the keys, since its
 * opaque plate would cover them.
 */
#include "keyboard_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <map>

#include "keys/key_table.h"
#include "style.h"

namespace varkel::skinart {
namespace {

// One row of the layout table. The name is the join to the key table, so it must match keyName()
// exactly. Positions and widths may be fractions of a unit, and an empty shifted string means the
// cap carries a single legend.
struct KeyPlace {
    const char* name;
    double x;      // units from the left edge
    int row;       // 0 = function row
    double width;  // units
    int height;    // rows
    const char* legend;
    const char* shifted;
};

// A legend's size for a 44-pixel key, scaled to the key unit in use.
int LegendPoints(int pointsAt44) { return std::max(7, (pointsAt44 * kKeyUnit + 22) / 44); }

// Rows below the function row start a little lower, as on the real board.
constexpr int kFunctionGap = 12;

// Row order is free because keys are looked up by name, but a repeated name would replace the
// earlier row. The right edge is 22.5 units, the last column at 21.5 plus one, and
// KeyboardPictureSize repeats that number, so a wider layout needs both changed.
const KeyPlace kKeys[] = {
    {"KEY_ESC", 0, 0, 1, 1, "Esc", ""},
    {"KEY_F1", 2, 0, 1, 1, "F1", ""}, {"KEY_F2", 3, 0, 1, 1, "F2", ""},
    {"KEY_F3", 4, 0, 1, 1, "F3", ""}, {"KEY_F4", 5, 0, 1, 1, "F4", ""},
    {"KEY_F5", 6.5, 0, 1, 1, "F5", ""}, {"KEY_F6", 7.5, 0, 1, 1, "F6", ""},
    {"KEY_F7", 8.5, 0, 1, 1, "F7", ""}, {"KEY_F8", 9.5, 0, 1, 1, "F8", ""},
    {"KEY_F9", 11, 0, 1, 1, "F9", ""}, {"KEY_F10", 12, 0, 1, 1, "F10", ""},
    {"KEY_F11", 13, 0, 1, 1, "F11", ""}, {"KEY_F12", 14, 0, 1, 1, "F12", ""},
    {"KEY_PRINTSCREEN", 15.25, 0, 1, 1, "PrtSc", ""},
    {"KEY_SCROLLLOCK", 16.25, 0, 1, 1, "ScrLk", ""},
    {"KEY_PAUSEBREAK", 17.25, 0, 1, 1, "Pause", ""},
    {"KEY_GRAVE_ACCENT", 0, 1, 1, 1, "`", "~"},
    {"KEY_1", 1, 1, 1, 1, "1", "!"}, {"KEY_2", 2, 1, 1, 1, "2", "@"},
    {"KEY_3", 3, 1, 1, 1, "3", "#"}, {"KEY_4", 4, 1, 1, 1, "4", "$"},
    {"KEY_5", 5, 1, 1, 1, "5", "%"}, {"KEY_6", 6, 1, 1, 1, "6", "^"},
    {"KEY_7", 7, 1, 1, 1, "7", "&"}, {"KEY_8", 8, 1, 1, 1, "8", "*"},
    {"KEY_9", 9, 1, 1, 1, "9", "("}, {"KEY_0", 10, 1, 1, 1, "0", ")"},
    {"KEY_DASH", 11, 1, 1, 1, "-", "_"}, {"KEY_EQU", 12, 1, 1, 1, "=", "+"},
    {"KEY_BACKSPACE", 13, 1, 2, 1, "Backspace", ""},
    {"KEY_INSERT", 15.25, 1, 1, 1, "Ins", ""}, {"KEY_HOME", 16.25, 1, 1, 1, "Home", ""},
    {"KEY_PAGEUP", 17.25, 1, 1, 1, "PgUp", ""},
    {"KEY_NUMLOCK", 18.5, 1, 1, 1, "Num", ""}, {"KEY_NDIV", 19.5, 1, 1, 1, "/", ""},
    {"KEY_NMUL", 20.5, 1, 1, 1, "*", ""}, {"KEY_NSUB", 21.5, 1, 1, 1, "-", ""},
    {"KEY_TAB", 0, 2, 1.5, 1, "Tab", ""},
    {"KEY_Q", 1.5, 2, 1, 1, "Q", ""}, {"KEY_W", 2.5, 2, 1, 1, "W", ""},
    {"KEY_E", 3.5, 2, 1, 1, "E", ""}, {"KEY_R", 4.5, 2, 1, 1, "R", ""},
    {"KEY_T", 5.5, 2, 1, 1, "T", ""}, {"KEY_Y", 6.5, 2, 1, 1, "Y", ""},
    {"KEY_U", 7.5, 2, 1, 1, "U", ""}, {"KEY_I", 8.5, 2, 1, 1, "I", ""},
    {"KEY_O", 9.5, 2, 1, 1, "O", ""}, {"KEY_P", 10.5, 2, 1, 1, "P", ""},
    {"KEY_LBRACKETS", 11.5, 2, 1, 1, "[", "{"}, {"KEY_RBRACKETS", 12.5, 2, 1, 1, "]", "}"},
    {"KEY_BACK_OBLIQUELINE", 13.5, 2, 1.5, 1, "\\", "|"},
    {"KEY_DELETE", 15.25, 2, 1, 1, "Del", ""}, {"KEY_END", 16.25, 2, 1, 1, "End", ""},
    {"KEY_PAGEDOWN", 17.25, 2, 1, 1, "PgDn", ""},
    {"KEY_N7", 18.5, 2, 1, 1, "7", ""}, {"KEY_N8", 19.5, 2, 1, 1, "8", ""},
    {"KEY_N9", 20.5, 2, 1, 1, "9", ""}, {"KEY_NADD", 21.5, 2, 1, 2, "+", ""},
    {"KEY_CAPSLOCK", 0, 3, 1.75, 1, "Caps Lock", ""},
    {"KEY_A", 1.75, 3, 1, 1, "A", ""}, {"KEY_S", 2.75, 3, 1, 1, "S", ""},
    {"KEY_D", 3.75, 3, 1, 1, "D", ""}, {"KEY_F", 4.75, 3, 1, 1, "F", ""},
    {"KEY_G", 5.75, 3, 1, 1, "G", ""}, {"KEY_H", 6.75, 3, 1, 1, "H", ""},
    {"KEY_J", 7.75, 3, 1, 1, "J", ""}, {"KEY_K", 8.75, 3, 1, 1, "K", ""},
    {"KEY_L", 9.75, 3, 1, 1, "L", ""},
    {"KEY_SEMICOLON", 10.75, 3, 1, 1, ";", ":"},
    {"KEY_QUOTATION_MARK", 11.75, 3, 1, 1, "'", "\""},
    {"KEY_ENTER", 13.75, 3, 1.25, 1, "Enter", ""},
    {"KEY_N4", 18.5, 3, 1, 1, "4", ""}, {"KEY_N5", 19.5, 3, 1, 1, "5", ""},
    {"KEY_N6", 20.5, 3, 1, 1, "6", ""},
    {"KEY_LSHIFT", 0, 4, 1.25, 1, "Shift", ""},
    {"KEY_Z", 2.25, 4, 1, 1, "Z", ""}, {"KEY_X", 3.25, 4, 1, 1, "X", ""},
    {"KEY_C", 4.25, 4, 1, 1, "C", ""}, {"KEY_V", 5.25, 4, 1, 1, "V", ""},
    {"KEY_B", 6.25, 4, 1, 1, "B", ""}, {"KEY_N", 7.25, 4, 1, 1, "N", ""},
    {"KEY_M", 8.25, 4, 1, 1, "M", ""}, {"KEY_COMMA", 9.25, 4, 1, 1, ",", "<"},
    {"KEY_DOT", 10.25, 4, 1, 1, ".", ">"}, {"KEY_OBLIQUELINE", 11.25, 4, 1, 1, "/", "?"},
    {"KEY_RSHIFT", 12.25, 4, 2.75, 1, "Shift", ""},
    {"KEY_UP", 16.25, 4, 1, 1, "\u2191", ""},
    {"KEY_N1", 18.5, 4, 1, 1, "1", ""}, {"KEY_N2", 19.5, 4, 1, 1, "2", ""},
    {"KEY_N3", 20.5, 4, 1, 1, "3", ""}, {"KEY_NENTER", 21.5, 4, 1, 2, "Enter", ""},
    {"KEY_LCTRL", 0, 5, 1.25, 1, "Ctrl", ""}, {"KEY_LWIN", 1.25, 5, 1.25, 1, "Win", ""},
    {"KEY_LALT", 2.5, 5, 1.25, 1, "Alt", ""}, {"KEY_SPACE", 3.75, 5, 6.25, 1, "", ""},
    {"KEY_RALT", 10, 5, 1, 1, "Alt", ""}, {"KEY_FN", 11, 5, 1, 1, "Fn", ""},
    {"KEY_APP", 12, 5, 1, 1, "Menu", ""}, {"KEY_RWIN", 13, 5, 1, 1, "Win", ""},
    {"KEY_RCTRL", 14, 5, 1, 1, "Ctrl", ""},
    {"KEY_LEFT", 15.25, 5, 1, 1, "\u2190", ""}, {"KEY_DOWN", 16.25, 5, 1, 1, "\u2193", ""},
    {"KEY_RIGHT", 17.25, 5, 1, 1, "\u2192", ""},
    {"KEY_N0", 18.5, 5, 2, 1, "0", ""}, {"KEY_NDOT", 20.5, 5, 1, 1, ".", ""},
    {"KEY_NONUS_BACK_OBLIQUELINE", 1.25, 4, 1, 1, "\\", "|"},
    {"KEY_BACK_OBLIQUELINE1", 12.75, 3, 1, 1, "#", "~"},
    {"KEY_WIN_LOCK", 19.5, 0, 1, 1, "Win Lock", ""},
    {"KEY_KEY_LOCK", 20.5, 0, 1, 1, "Key Lock", ""},
    {"KEY_MUTE", 21.5, 0, 1, 1, "Mute", ""},
};

}  // namespace

// At the unit of 34 this is 797 by 240: 765 + 32 across and 204 + 12 + 24 down. The 16 and 12 are
// margins that AddKeyboardKeys does not add itself, so the caller's origin has to include them for
// the keys to sit centred.
QSize KeyboardPictureSize() {
    return QSize(int(22.5 * kKeyUnit) + 2 * 16, 6 * kKeyUnit + kFunctionGap + 2 * 12);
}

void AddKeyboardKeys(SkinPage& page, QPoint origin) {
    std::map<std::string, const KeyPlace*> byName;
    for (const KeyPlace& k : kKeys) byName[k.name] = &k;
    // Controls follow the key table's order so the description reads like it.
    for (int i = 0; i < kKeyCount; ++i) {
        // at() throws std::out_of_range when the key table has a name without a row in kKeys, so a
        // new key must be added in both. A row the key table does not name is passed over
        // silently.
        const KeyPlace& k = *byName.at(std::string(keyName(i)));
        // Adding 0.5 before the cut to int rounds to the nearest pixel. Left Ctrl ends at 42.5
        // units-in-pixels, which becomes 43, and Left Win runs from that same 43 to 85, so they
        // are 43 and 42 wide and meet exactly.
        const int x = origin.x() + int(k.x * kKeyUnit + 0.5);
        // Row 0 starts at the origin, row 1 at 34 + 12 = 46 and row 5 at 182.
        const int y = origin.y() + k.row * kKeyUnit + (k.row > 0 ? kFunctionGap : 0);
        // Both edges rounded from key units, so neighbours never overlap.
        const int w = origin.x() + int((k.x + k.width) * kKeyUnit + 0.5) - x;
        // This holds for two-row keys only below the function gap; one starting in row 0 would end
        // 12 pixels short.
        const int h = k.height * kKeyUnit;
        Control& c = page.add(k.name, QRect(x, y, w, h), Look::Key);
        c.text = QString::fromUtf8(k.legend);
        c.legend2 = QString::fromUtf8(k.shifted);
    }
}

void DrawKeyboardChassis(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x26, 0x28, 0x2c));
    g.setColorAt(0.04, QColor(0x1d, 0x1f, 0x22));
    g.setColorAt(1, QColor(0x14, 0x15, 0x17));
    p.setPen(QPen(QColor(0x33, 0x36, 0x3c), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Plate under the caps.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0b, 0x0c, 0x0d));
    // The inset of 8 and 6 is half of the picture's 16 and 12 margins, so the plate shows as a
    // border around the keys.
    p.drawRoundedRect(QRectF(r).adjusted(8, 6, -8, -6), 8, 8);
    p.restore();
}

// Leaves pen, brush and font changed, relying on DrawControl to restore them. Disable shares its
// cap and face with Normal and differs only in the legend colour.
void DrawKey(QPainter& p, const Control& c, State s) {
    const QRectF cap = QRectF(c.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    // The face stops 6 pixels above the bottom but only 3 below the top, so more of the skirt
    // shows underneath and the cap looks tilted up. A 34-pixel key gets a face of 26 by 25.
    const QRectF face = QRectF(c.rect).adjusted(4, 3, -4, -6);

    // Skirt of the cap.
    QLinearGradient skirt(cap.topLeft(), cap.bottomLeft());
    skirt.setColorAt(0, QColor(0x1c, 0x1e, 0x21));
    skirt.setColorAt(1, QColor(0x10, 0x11, 0x13));
    QColor ring = s == State::Down ? colour::kAccent
                  : s == State::Over ? QColor(0xb8, 0x95, 0x6a)
                                     : QColor(0x06, 0x06, 0x07);
    p.setPen(QPen(ring, s == State::Down ? 2 : 1));
    p.setBrush(skirt);
    // The pressed ring is 2 pixels wide instead of 1; the extra half-pixel inset keeps its outer
    // edge where the thin ring has it, so the cap does not grow.
    p.drawRoundedRect(s == State::Down ? cap.adjusted(0.5, 0.5, -0.5, -0.5) : cap, 5, 5);

    // Top face: the part the key colour lights.
    QLinearGradient top(face.topLeft(), face.bottomLeft());
    if (s == State::Over) {
        top.setColorAt(0, QColor(0x3a, 0x3e, 0x44));
        top.setColorAt(1, QColor(0x31, 0x34, 0x39));
    } else if (s == State::Down) {
        top.setColorAt(0, QColor(0x43, 0x3a, 0x31));
        top.setColorAt(1, QColor(0x37, 0x30, 0x29));
    } else {
        top.setColorAt(0, QColor(0x2e, 0x31, 0x36));
        top.setColorAt(1, QColor(0x26, 0x29, 0x2d));
    }
    p.setPen(QPen(QColor(255, 255, 255, 16), 1));
    p.setBrush(top);
    p.drawRoundedRect(face, 3.5, 3.5);

    const QColor legend = s == State::Disable ? QColor(0x9a, 0x9f, 0xa6)
                          : s == State::Down  ? QColor(0xff, 0xe6, 0xc8)
                                              : colour::kLegend;
    p.setPen(legend);
    const QRectF text = face.adjusted(2, 1, -2, -1);
    if (!c.legend2.isEmpty()) {
        p.setFont(ArtFont(LegendPoints(11), true));
        // The shifted legend takes the upper half and the plain one the lower half, both at 9
        // pixels for the present unit.
        p.drawText(text.adjusted(0, 1, 0, -text.height() / 2), Qt::AlignCenter, c.legend2);
        p.drawText(text.adjusted(0, text.height() / 2 - 2, 0, -1), Qt::AlignCenter, c.text);
    } else if (c.text.size() <= 2) {
        // Arrows and single letters count as one character and get 10 pixels, two-character
        // legends 9. The empty legend of the space bar also lands here and draws nothing.
        p.setFont(ArtFont(LegendPoints(c.text.size() == 1 ? 13 : 11), true));
        p.drawText(text, Qt::AlignCenter, c.text);
    } else {
        p.setFont(ArtFont(LegendPoints(9), true));
        // Longer legends drop to 7 pixels, the floor of LegendPoints, and may break at a space, as
        // in "Caps Lock".
        p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, c.text);
    }
}

}  // namespace varkel::skinart
