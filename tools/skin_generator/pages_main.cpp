// The main window and the pages placed on it.
#include <QLinearGradient>
#include <QPainterPath>

#include "keyboard_art.h"
#include "pages.h"
#include "style.h"

namespace varkel::skinart {
namespace {

using namespace colour;

// Lays out the main window and the content and keyboard pages shown on it. The main background
// draws a card and a keyboard chassis at the shared positions from pages.h, and the three content
// pages take their size from the same kPagePos, so window and pages stay aligned. Coordinates
// inside a page start at that page's own corner, not at the window's. Each builder sets a
// background function for fixed artwork and then adds the controls; references returned by add are
// used up before the next add, so nothing here relies on them staying valid as the page grows.
constexpr QSize kMainSize{1120, 688};

// Cuts skip pixels from the left, for a lamp or glyph, and 6 from the right. A chip at x 28, width
// 176, with skip 28 gives x 56, width 142. The result is empty once skip reaches the width less 6.
QRect TextRight(const QRect& r, int skip) { return QRect(r.x() + skip, r.y(), r.width() - skip - 6, r.height()); }

void DrawBrand(QPainter& p, QPoint at) {
    // The emblem and lettering change the pen, brush, font and render hint; the save and restore
    // pair keeps that from reaching the caller's later drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Emblem: a key cap with a chevron.
    const QRectF cap(at.x(), at.y(), 30, 30);
    QLinearGradient g(cap.topLeft(), cap.bottomLeft());
    g.setColorAt(0, QColor(0xff, 0xd9, 0xa8));
    g.setColorAt(1, kAccentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(cap, 7, 7);
    p.setBrush(QColor(0x1a, 0x1b, 0x1e));
    // The dark face is inset 3 at the top but 6 at the bottom, and the thicker lower lip makes the
    // cap look raised.
    p.drawRoundedRect(cap.adjusted(4, 3, -4, -6), 4, 4);
    QPainterPath v;
    v.moveTo(cap.left() + 9, cap.top() + 8);
    v.lineTo(cap.center().x(), cap.top() + 19);
    // QRectF's right() is exactly left plus width, unlike QRect's, so equal insets of 9 keep the
    // chevron symmetrical about the centre.
    v.lineTo(cap.right() - 9, cap.top() + 8);
    p.setPen(QPen(kAccent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath fills even an open path with the current brush, so the brush is cleared to leave
    // just the two strokes.
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);

    p.setFont(ArtFont(17, true, 4));
    p.setPen(QColor(0xf1, 0xf2, 0xf4));
    // With a point, drawText takes y as the baseline and not the top. For the emblem at y 15 the
    // baselines are 32 and 45, the second level with the emblem's lower edge.
    p.drawText(QPointF(at.x() + 40, at.y() + 17), QStringLiteral("VARKEL"));
    p.setFont(ArtFont(7, true, 2));
    p.setPen(kAccent);
    p.drawText(QPointF(at.x() + 41, at.y() + 30), QStringLiteral("GAMING KEYBOARD"));
    p.restore();
}

void DrawMainBackground(QPainter& p) {
    const QRectF all(0, 0, kMainSize.width(), kMainSize.height());
    QLinearGradient body(all.topLeft(), all.bottomLeft());
    body.setColorAt(0, QColor(0x1b, 0x1d, 0x21));
    body.setColorAt(1, QColor(0x13, 0x14, 0x17));
    p.setPen(QPen(QColor(0x34, 0x38, 0x3e), 1));
    p.setBrush(body);
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    // Header strip.
    QPainterPath header;
    // Built like the dialog header in DrawWindowFrame, with a height of 60: a rounded shape from 1
    // to 71 loses everything below 60, which leaves round corners only at the top.
    header.addRoundedRect(QRectF(1, 1, kMainSize.width() - 2, 70), 13, 13);
    QPainterPath cut;
    cut.addRect(QRectF(1, 60, kMainSize.width() - 2, 20));
    header = header.subtracted(cut);
    QLinearGradient hg(QPointF(0, 0), QPointF(0, 60));
    hg.setColorAt(0, QColor(0x25, 0x28, 0x2d));
    hg.setColorAt(1, QColor(0x1b, 0x1d, 0x21));
    p.setPen(Qt::NoPen);
    p.setBrush(hg);
    p.drawPath(header);
    DrawHeadingRule(p, 0, 60, kMainSize.width());
    DrawBrand(p, QPoint(24, 15));

    // Profiles, then the window commands, in the left column.
    DrawCard(p, QRect(16, 68, 200, 392));
    // Separates the profiles, whose last name label ends at 358, from the four buttons starting at
    // 374. The rule at 568 does the same between the commands and the web link.
    p.fillRect(QRect(28, 366, 176, 1), kCardEdge);
    DrawCard(p, QRect(16, 468, 200, 208));
    p.fillRect(QRect(28, 568, 176, 1), kCardEdge);
    // Behind the content pages and the keyboard, in case one is missing.
    DrawCard(p, kPagePos);
    DrawKeyboardChassis(p, kKeyboardPos);
}

}  // namespace

SkinPage BuildMainPage() {
    SkinPage page("skin_config.ini", "config", kMainSize);
    page.background = DrawMainBackground;

    const char* tabs[] = {"Performance Page", "Backlight Page", "Assignment Page"};
    const Glyph icons[] = {Glyph::Gauge, Glyph::Bulb, Glyph::Keycap};
    // The tabs stand on the title row's rule, above the page they show.
    for (int i = 0; i < 3; ++i) {
        // The step of 192 holds a 48 wide tile, a 136 wide tab and a gap of 8. The first tile
        // starts at 232, the left edge of the page area. The next loop repeats this formula for
        // the tiles, so change both together.
        const int x = 232 + i * 192;
        page.add(tabs[i], QRect(x + 48, 12, 136, 48), Look::Tab);
    }
    for (int i = 0; i < 3; ++i) {
        const int x = 232 + i * 192;
        page.add(std::string(tabs[i]) + " Ext", QRect(x, 12, 48, 48), Look::TabIcon, icons[i]);
    }
    // Each profile takes 56 pixels: a 36 high button, a gap of 2, a 16 high name label and 2 more.
    // The labels are added further down with the same formula, under names such as "Profile 1
    // name" beside the button's "Profile1".
    for (int i = 0; i < 5; ++i) {
        Control& c = page.add("Profile" + std::to_string(i + 1), QRect(28, 80 + i * 56, 176, 36), Look::Chip);
        c.textRect = TextRight(c.rect, 28);
    }
    // "Reset" has no action, so this skin has no such button.
    page.add("Create", QRect(28, 374, 84, 34), Look::IconButton, Glyph::Plus);
    // The rectangle appears twice, once for the button and once to derive the text area from it.
    // Both copies must change together, here and for Save and Language.
    page.add("Load", QRect(28, 416, 84, 34), Look::Button, Glyph::Import).textRect =
        TextRight(QRect(28, 416, 84, 34), 26);
    page.add("Save", QRect(120, 416, 84, 34), Look::Button, Glyph::Export).textRect =
        TextRight(QRect(120, 416, 84, 34), 26);
    page.add("Edit", QRect(120, 374, 84, 34), Look::IconButton, Glyph::Pencil);

    page.add("Min", QRect(1020, 13, 38, 34), Look::FlatIcon, Glyph::Minus);
    page.add("Exit", QRect(1064, 13, 38, 34), Look::FlatIcon, Glyph::Cross);
    page.add("Ok", QRect(132, 522, 34, 34), Look::IconButton, Glyph::Check);
    page.add("Apply", QRect(28, 522, 96, 34), Look::Button);
    page.add("Cancel", QRect(170, 522, 34, 34), Look::IconButton, Glyph::Cross);
    page.add("Help", QRect(976, 13, 38, 34), Look::FlatIcon, Glyph::Help);
    page.add("Web1", QRect(28, 578, 176, 24), Look::Link);
    // Draws nothing; it only records the rectangle in the page. It uses the same constant as the
    // card in the background and the size of the content pages.
    page.add("Page Pos", kPagePos, Look::Blank);
    page.add("Language", QRect(832, 14, 132, 32), Look::Button, Glyph::Globe).textRect =
        TextRight(QRect(832, 14, 132, 32), 28);
    page.add("Default Setting", QRect(28, 480, 84, 34), Look::Button);
    page.add("Reload", QRect(120, 480, 84, 34), Look::Button);
    page.add("Keyboard Pos", kKeyboardPos, Look::Blank);
    for (int i = 0; i < 5; ++i)
        page.add("Profile " + std::to_string(i + 1) + " name", QRect(28, 80 + i * 56 + 38, 176, 16),
                 Look::Label);
    page.add("Version", QRect(28, 612, 176, 20), Look::Label);
    page.add("Firmware Version", QRect(28, 634, 176, 18), Look::Label);
    return page;
}

void DrawContentPageFrame(QPainter& p, QSize size) {
    // The page sits on the main window's surface: paint the corners in it
    // so the rounded card reads the same as the main window's own cards.
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0x18, 0x1a, 0x1d));
    DrawCard(p, QRect(QPoint(0, 0), size));
}

SkinPage BuildPerformancePage() {
    const QSize size = kPagePos.size();
    SkinPage page("skin_performance.ini", "performance", size);
    page.maskStyle = MaskStyle::Rounded;
    // Equals the default radius of DrawCard, which paints this page's frame; a different value
    // would no longer follow the card's outline.
    page.cornerRadius = 10;
    page.background = [size](QPainter& p) {
        DrawContentPageFrame(p, size);
        DrawHeadingRule(p, 24, 50, 392);
        DrawHeadingRule(p, 464, 50, 384);
        DrawHeadingRule(p, 464, 190, 384);
        // The column line stands midway between the left part, ending at 416, and the right part,
        // starting at 464. It keeps 24 clear at the top and bottom.
        p.fillRect(QRect(440, 24, 1, size.height() - 48), kCardEdge);
        DrawGlyph(p, Glyph::Keycap, QRectF(30, 268, 18, 18), kGlyph, 1.4);
    };

    Control& std = page.add("Key Std Mode", QRect(24, 70, 188, 56), Look::Chip);
    std.textRect = TextRight(std.rect, 30);
    Control& game = page.add("Key Game Mode", QRect(228, 70, 188, 56), Look::Chip);
    game.textRect = TextRight(game.rect, 30);
    // The mode buttons carry their names; separate name labels under them
    // would print each name twice.
    page.add("Key Mode Caption", QRect(24, 20, 392, 26), Look::Label);

    // Inset 16 at both ends from the heading rule above, which runs from 464 to 848.
    Control& delay = page.add("Repeat Delay", QRect(480, 76, 352, 26), Look::Slider);
    delay.sliderSteps = 4;
    // Extent of the lit groove, relative to the thumb: a halo 8 pixels
    // either side of it that stays inside the track's rows.
    page.add("Repeat Delay Ext Rect", QRect(-8, 0, 34, 26), Look::Blank);
    Control& speed = page.add("Repeat Speed", QRect(480, 216, 352, 26), Look::Slider);
    speed.sliderSteps = 32;
    // The same extent as for the delay slider: 34 is a thumb of 18 with 8 on either side, and 26
    // is the height of the track.
    page.add("Repeat Speed Ext Rect", QRect(-8, 0, 34, 26), Look::Blank);
    page.add("Repeat Delay Caption", QRect(464, 20, 384, 26), Look::Label);
    page.add("Repeat Speed Caption", QRect(464, 160, 384, 26), Look::Label);
    page.add("Slow Caption", QRect(464, 108, 140, 20), Look::Label);
    page.add("Fast Caption", QRect(708, 108, 140, 20), Look::Label);
    page.add("Repeat Speed Slow Caption", QRect(464, 248, 140, 20), Look::Label);
    page.add("Repeat Speed Fast Caption", QRect(708, 248, 140, 20), Look::Label);
    page.add("Repeat Delay Test", QRect(24, 296, 392, 40), Look::Field);
    // Starts at 52 to clear the key cap glyph that the background draws from x 30 to 48. Both are
    // centred on y 277, so they move as a pair.
    page.add("Test Repeat Caption", QRect(52, 264, 364, 26), Look::Label);
    return page;
}

SkinPage BuildBacklightPage() {
    const QSize size = kPagePos.size();
    SkinPage page("skin_backlight.ini", "backlight", size);
    page.cornerRadius = 10;
    page.background = [size](QPainter& p) {
        DrawContentPageFrame(p, size);
        DrawHeadingRule(p, 24, 114, 264);
        DrawHeadingRule(p, 24, 200, 264);
        DrawHeadingRule(p, 24, 290, 264);
        DrawHeadingRule(p, 324, 44, 264);
        p.fillRect(QRect(308, 24, 1, size.height() - 48), kCardEdge);
        p.fillRect(QRect(608, 24, 1, size.height() - 48), kCardEdge);
        // Frame of the preview swatch, which the program fills.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0x3d, 0x42, 0x49), 1));
        p.setBrush(QColor(0x0a, 0x0a, 0x0b));
        // Surrounds the "Color Preview" rectangle with an even margin of 4.5 pixels: 323.5 to
        // 440.5 around 328 to 436. The half pixels keep the outline sharp.
        p.drawRoundedRect(QRectF(323.5, 217.5, 117, 117), 6, 6);
    };

    for (int i = 0; i < 4; ++i)
        page.add("LightEffect" + std::to_string(i + 1), QRect(24 + i * 67, 20, 63, 44), Look::Button);
    // Puts a bar 6 below each effect button, inset 10 on both sides, so 43 of the button's 63
    // pixels are covered.
    for (int i = 0; i < 4; ++i)
        page.add("LightEffectExtRect" + std::to_string(i + 1), QRect(24 + i * 67 + 10, 70, 43, 4), Look::Bar);
    Control& effect = page.add("Backlight Effect", QRect(24, 122, 264, 40), Look::Dropdown);
    // The space is kept free on the right here, 32 pixels for the chevron, so TextRight, which
    // skips on the left, does not fit.
    effect.textRect = QRect(24, 122, 232, 40);
    for (int j = 0; j < 7; ++j) {
        // Four cells go in the first row and three in the second. The second row is shifted by 33,
        // half the step of 66, which centres it: x runs from 328 to 580 above and from 361 to 547
        // below. For example, j = 4 gives row 1, col 0 and x 361, y 116.
        const int row = j / 4, col = j % 4;
        const int x = 328 + col * 66 + (row == 1 ? 33 : 0);
        page.add("Basic Color" + std::to_string(j + 1), QRect(x, 54 + row * 62, 54, 54), Look::Swatch);
    }
    for (int j = 0; j < 2; ++j) {
        // These two cells overlap the ordinary ones: the first covers 452 to 506, while "Basic
        // Color3" starts at 460. Drawing both sets in the page would paint one over the other.
        Control& cell = page.add("Basic Color A" + std::to_string(j + 1), QRect(452, 54 + j * 62, 54, 54), Look::Swatch);
        cell.drawInPage = false;  // shown only while the two-colour pictures are in place
    }
    page.add("Basic Color A1 Caption", QRect(328, 71, 116, 20), Look::Label);
    page.add("Basic Color A2 Caption", QRect(328, 133, 116, 20), Look::Label);
    page.add("Color Preview", QRect(328, 222, 108, 108), Look::Blank);
    const char* channels[] = {"R", "G", "B"};
    for (int k = 0; k < 3; ++k)
        page.add(std::string("Color Preview ") + channels[k], QRect(476, 222 + k * 40, 116, 28), Look::Spin);
    // The typing area lies inside the number field: 4 from its left, 3 from its top and bottom,
    // and 20 short of its right end, where the arrows are.
    for (int k = 0; k < 3; ++k)
        page.add(std::string("Color Preview Edit ") + channels[k], QRect(480, 225 + k * 40, 92, 22), Look::Blank);
    page.add("Color Select Panel", QRect(624, 20, 228, 266), Look::Field);
    page.add("Color Select Panel1", QRect(624, 300, 228, 30), Look::Field);
    Control& bright = page.add("Brightness", QRect(36, 230, 240, 26), Look::Slider);
    bright.sliderSteps = 4;
    page.add("Brightness Ext Rect", QRect(-8, 0, 34, 26), Look::Blank);
    Control& speed = page.add("Speed", QRect(36, 318, 240, 26), Look::Slider);
    speed.sliderSteps = 4;
    page.add("Speed Ext Rect", QRect(-8, 0, 34, 26), Look::Blank);
    // Must enclose both sets of cells, since their pictures are exchanged as one block. It spans
    // 320 to 592 by 50 to 174, around cells that reach from 328 to 580 and from 54 to 170. Check
    // it whenever a cell moves.
    page.add("Color Change", kColourChangeRect, Look::Blank);
    page.add("Backlight Effect Caption", QRect(24, 86, 264, 24), Look::Label);
    page.add("Basic Color Caption", QRect(324, 16, 264, 24), Look::Label);
    page.add("Brightness Caption", QRect(24, 172, 264, 24), Look::Label);
    page.add("Speed Caption", QRect(24, 262, 264, 24), Look::Label);
    page.add("Brightness Dark Caption", QRect(24, 208, 130, 18), Look::Label);
    page.add("Brightness Light Caption", QRect(158, 208, 130, 18), Look::Label);
    page.add("Speed Slow Caption", QRect(24, 296, 130, 18), Look::Label);
    page.add("Speed Fast Caption", QRect(158, 296, 130, 18), Look::Label);
    for (int k = 0; k < 3; ++k)
        page.add(std::string("Color Preview ") + channels[k] + " Caption", QRect(452, 222 + k * 40, 20, 28),
                 Look::Label);
    page.add("Color Preview Caption", QRect(324, 186, 264, 24), Look::Label);
    return page;
}

SkinPage BuildAssignmentPage() {
    const QSize size = kPagePos.size();
    SkinPage page("skin_assignment.ini", "assignment", size);
    page.cornerRadius = 10;
    page.background = [size](QPainter& p) {
        DrawContentPageFrame(p, size);
        DrawHeadingRule(p, 24, 50, 436);
        DrawHeadingRule(p, 508, 50, 340);
        p.fillRect(QRect(484, 24, 1, size.height() - 48), kCardEdge);
        // Key caps under the P1 to P4 labels.
        for (int i = 0; i < 4; ++i) {
            // The caps are painted straight into the background, in the normal state, and are not
            // added to the page, so they look the same in all four state pictures.
            Control cap;
            cap.look = Look::Key;
            cap.rect = QRect(22, 64 + i * 70, 60, 56);
            DrawControl(p, cap, State::Normal);
        }
    };

    for (int i = 0; i < 4; ++i)
        page.add("Macro Button" + std::to_string(i + 1), QRect(92, 66 + i * 70, 314, 52), Look::Button);
    for (int i = 0; i < 4; ++i)
        page.add("MacroExtRect" + std::to_string(i + 1), QRect(412, 66 + i * 70, 48, 52), Look::IconButton,
                 Glyph::Chevron);
    // Lies on the cap drawn by the background, inset 4 at the sides, 3 at the top and 9 at the
    // bottom. Both use the row step of 70, as do the macro buttons.
    for (int i = 0; i < 4; ++i)
        page.add("MacroLabel" + std::to_string(i + 1), QRect(26, 67 + i * 70, 52, 44), Look::Label);
    page.add("Macro Button Caption", QRect(24, 20, 436, 26), Look::Label);
    Control& on = page.add("G Mode On", QRect(508, 64, 162, 44), Look::Chip);
    on.textRect = TextRight(on.rect, 26);
    Control& off = page.add("G Mode Off", QRect(686, 64, 162, 44), Look::Chip);
    off.textRect = TextRight(off.rect, 26);
    // As on the performance page: "ON" and "OFF" only on their buttons.
    page.add("G Mode Function Caption", QRect(508, 20, 340, 26), Look::Label);
    const char* options[] = {"G Mode Option Dis Alt_Tab", "G Mode Option Dis Alt_F4",
                             "G Mode Option Dis Shift_Tab", "G Mode Option Dis win",
                             "G Mode Option Swap Macro", "G Mode Option Swap WASD"};
    // The right column is wide enough for the longest option name in every
    // language on one line ("Exchange keys (WASD & arrow keys)").
    for (int j = 0; j < 6; ++j) {
        // Six rows from 142 to 317 in steps of 35; the last ends at 341, inside the page height of
        // 360.
        const int y = 142 + j * 35;
        page.add(options[j], QRect(508, y, 44, 24), Look::Toggle);
        // The caption's name is made from the switch's own name, so renaming an option renames
        // both.
        page.add(std::string(options[j]) + " Caption", QRect(560, y, 288, 24), Look::Label);
    }
    return page;
}

SkinPage BuildKeyboardPage() {
    // The size comes from the keyboard drawing code and not from kKeyboardPos. The main window
    // draws its chassis at kKeyboardPos, so the two sizes have to agree for the pictures to line
    // up.
    const QSize size = KeyboardPictureSize();
    SkinPage page("skin_keyboard.ini", "keyboard", size);
    page.maskStyle = MaskStyle::Keyboard;
    page.cornerRadius = 12;
    page.background = [size](QPainter& p) {
        p.fillRect(QRect(QPoint(0, 0), size), QColor(0x14, 0x15, 0x17));
        DrawKeyboardChassis(p, QRect(QPoint(0, 0), size));
    };
    // Shifts the keys 16 right and 12 down from the page corner, leaving a border of chassis at
    // the left and top.
    AddKeyboardKeys(page, QPoint(16, 12));
    return page;
}

}  // namespace varkel::skinart
