// The message box, the assignment dialogs, the profile dialog and the
// macro window.
#include <QLinearGradient>
#include <QPainterPath>

#include "pages.h"
#include "style.h"

namespace varkel::skinart {
namespace {

using namespace colour;

// The margin of 16 matches the one AddOkCancel leaves, so in a dialog that uses both, the rule
// ends flush with OK: at x 464 for a width of 480.
void DrawFooterRule(QPainter& p, QSize size, int y) {
    p.fillRect(QRect(16, y, size.width() - 32, 1), kCardEdge);
}

// Both buttons hang from the right edge: at a width of 440, Cancel covers 192 to 302 and OK 314 to
// 424. A page narrower than 248 would push Cancel past its left edge.
void AddOkCancel(SkinPage& page, int y) {
    const int right = page.size().width() - 16;
    page.add("Cancel", QRect(right - 232, y, 110, 36), Look::Button);
    page.add("OK", QRect(right - 110, y, 110, 36), Look::Button);
}

// A text dialog: a title, a wrapped hint, one or two boxes and a note. The
// profile dialog's two boxes have a label each.
SkinPage BuildTextDialog(const char* file, const char* stem, bool nameBox, bool browse) {
    // The layout chains from here: with the name box, pathTop 196 gives hint1Top 240 and a height
    // of 344; without it the numbers are 106, 150 and 254. The footer rule and the buttons hang
    // from hint1Top too.
    const int pathTop = nameBox ? 196 : 106;
    const int hint1Top = pathTop + 44;
    const QSize size(480, hint1Top + 104);
    SkinPage page(file, stem, size);
    // The closure runs later, in render(), when these locals are gone, so it has to hold copies of
    // them.
    page.background = [size, hint1Top](QPainter& p) {
        DrawWindowFrame(p, size, 50);
        DrawFooterRule(p, size, hint1Top + 46);
    };
    page.add("Title Caption", QRect(20, 12, 400, 28), Look::Label);
    page.add("Exit", QRect(432, 9, 36, 32), Look::FlatIcon, Glyph::Cross);
    page.add("Hint Caption", QRect(20, 58, 440, 42), Look::Label);
    if (nameBox) {
        // These three rows take up the 90 pixels that pathTop gains with nameBox. The program
        // label ends at 194, two short of the path box.
        page.add("Name Caption", QRect(20, 106, 440, 22), Look::Label);
        page.add("Profile name", QRect(20, 130, 440, 34), Look::Field);
        page.add("Program Caption", QRect(20, 172, 440, 22), Look::Label);
    }
    // Either way the row ends at x 460: 20 + 440 alone, or 20 + 388, a gap of 8 and the 44 of the
    // browse button. The name is a lookup key that goes into the description letter for letter, so
    // its spelling must stay as the windows expect it.
    page.add("Gaming path to executeable", QRect(20, pathTop, browse ? 388 : 440, 34), Look::Field);
    if (browse) page.add("browser1", QRect(416, pathTop, 44, 34), Look::IconButton, Glyph::Folder);
    page.add("Hint1 Caption", QRect(20, hint1Top, 440, 40), Look::Label);
    AddOkCancel(page, hint1Top + 56);
    return page;
}

}  // namespace

void DrawWindowFrame(QPainter& p, QSize size, int headerHeight) {
    const QRectF all(0, 0, size.width(), size.height());
    QLinearGradient body(all.topLeft(), all.bottomLeft());
    body.setColorAt(0, QColor(0x1e, 0x20, 0x24));
    body.setColorAt(1, QColor(0x16, 0x17, 0x1a));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x38, 0x3c, 0x43), 1));
    p.setBrush(body);
    // Half a pixel inwards puts the one-pixel pen on pixel centres; on whole coordinates
    // antialiasing would smear the outline over two pixels.
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    QPainterPath header;
    // Only the top corners of the header are to be round, so the shape is made taller and its foot
    // cut off: for a height of 50 it spans y 1 to 61, and the cut from 50 to 62 removes nearly all
    // of the lower curves. Radius 13 follows the frame's 14 from one pixel further in.
    header.addRoundedRect(QRectF(1, 1, size.width() - 2, headerHeight + 10), 13, 13);
    QPainterPath cut;
    cut.addRect(QRectF(1, headerHeight, size.width() - 2, 12));
    header = header.subtracted(cut);
    QLinearGradient hg(QPointF(0, 0), QPointF(0, headerHeight));
    hg.setColorAt(0, QColor(0x27, 0x2a, 0x30));
    hg.setColorAt(1, QColor(0x1e, 0x20, 0x24));
    p.setPen(Qt::NoPen);
    p.setBrush(hg);
    p.drawPath(header);
    DrawHeadingRule(p, 0, headerHeight, size.width());
}

SkinPage BuildMessagePage() {
    const QSize size(440, 240);
    SkinPage page("skin_message.ini", "message", size);
    page.background = [size](QPainter& p) {
        DrawWindowFrame(p, size, 50);
        // Warning badge beside the message.
        p.setRenderHint(QPainter::Antialiasing, true);
        // The light centre lies 2 pixels up and left of the disc's. The far rim is 18 + 2.8 = 20.8
        // away from it, inside the radius of 22, so the shading reaches the edge without a flat
        // band.
        QRadialGradient g(QPointF(36, 80), 22);
        g.setColorAt(0, QColor(0xff, 0xdd, 0xb0));
        g.setColorAt(1, kAccentDeep);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(38, 82), 18, 18);
        p.setPen(QPen(QColor(0x1a, 0x1b, 0x1e), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(38, 72), QPointF(38, 85));
        p.drawPoint(QPointF(38, 92));
        DrawFooterRule(p, size, 182);
    };
    page.add("Caption Title", QRect(20, 12, 360, 28), Look::Label);
    page.add("BUTTON_EXIT", QRect(392, 9, 36, 32), Look::FlatIcon, Glyph::Cross);
    // The note has room for two lines: it wraps like the message.
    page.add("Caption Message", QRect(66, 50, 358, 82), Look::Label);
    page.add("Caption Message1", QRect(20, 134, 400, 44), Look::Label);
    page.add("BUTTON_CANCEL", QRect(194, 192, 114, 36), Look::Button);
    // Two names for the one OK button: the box captions and answers both
    // the same, so they can share a place.
    page.add("BUTTON_OK1", QRect(314, 192, 114, 36), Look::Button);
    // Both buttons are drawn and each has its own line in the description, so moving one means
    // moving the other.
    page.add("BUTTON_OK", QRect(314, 192, 114, 36), Look::Button);
    return page;
}

SkinPage BuildProfileDialog() { return BuildTextDialog("skin_profile.ini", "profile", true, true); }
SkinPage BuildLaunchProgramDialog() {
    return BuildTextDialog("skin_lanuch_program.ini", "launch_program", false, true);
}
SkinPage BuildSendStringDialog() {
    // With neither flag set, the single box takes the full 440 pixels and keeps the control name
    // of the path box.
    return BuildTextDialog("skin_send_string.ini", "send_string", false, false);
}

SkinPage BuildShortcutDialog() {
    const QSize size(440, 300);
    SkinPage page("skin_shortcut.ini", "shortcut", size);
    page.background = [size](QPainter& p) {
        DrawWindowFrame(p, size, 50);
        // The plus sits midway between the switches, which end at y 126, and the key box, which
        // starts at 154; it has to follow if either moves.
        DrawGlyph(p, Glyph::Plus, QRectF(214, 134, 12, 12), kGlyph, 1.6);
        DrawFooterRule(p, size, 240);
    };
    page.add("Title Msg Caption", QRect(20, 12, 360, 28), Look::Label);
    page.add("Exit", QRect(392, 9, 36, 32), Look::FlatIcon, Glyph::Cross);
    page.add("Single Key Hint", QRect(20, 58, 400, 22), Look::Label);
    // The program captions the switches ("None" in the current language).
    const char* modifiers[] = {"None", "Ctrl", "Shift", "Alt", "Win+"};
    // Five switches of 76 with gaps of 5 span exactly the box below: the last runs from 20 + 4 *
    // 81 = 344 to 420.
    for (int i = 0; i < 5; ++i) page.add(modifiers[i], QRect(20 + i * 81, 88, 76, 38), Look::Button);
    page.add("Single Key", QRect(20, 154, 400, 48), Look::Field);
    AddOkCancel(page, 252);
    return page;
}

SkinPage BuildFireClickDialog() {
    const QSize size(440, 300);
    SkinPage page("skin_fire_click.ini", "fire_click", size);
    page.background = [size](QPainter& p) {
        DrawWindowFrame(p, size, 50);
        // Glyphs and units are part of the background, so they look the same in all four states
        // and get no line in the description. They must be moved by hand with their rows, which
        // start at 62, 114 and 166.
        DrawGlyph(p, Glyph::Keycap, QRectF(22, 70, 20, 20), kGlyph, 1.5);
        DrawGlyph(p, Glyph::Gauge, QRectF(22, 124, 20, 20), kGlyph, 1.5);
        DrawGlyph(p, Glyph::Refresh, QRectF(22, 176, 20, 20), kGlyph, 1.5);
        p.setFont(ArtFont(12, true));
        p.setPen(kGlyph);
        p.drawText(QRect(366, 114, 50, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ms"));
        p.drawText(QRect(366, 166, 50, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("\u00d7"));
        DrawFooterRule(p, size, 240);
    };
    page.add("Title Msg Caption", QRect(20, 12, 360, 28), Look::Label);
    page.add("Exit", QRect(392, 9, 36, 32), Look::FlatIcon, Glyph::Cross);
    page.add("Key Caption", QRect(50, 62, 96, 38), Look::Label);
    page.add("Speed Caption", QRect(50, 114, 96, 38), Look::Label);
    page.add("Times Caption", QRect(50, 166, 96, 38), Look::Label);
    page.add("btn", QRect(150, 62, 270, 38), Look::Field);
    page.add("speed", QRect(150, 114, 208, 38), Look::Field);
    page.add("times", QRect(150, 166, 208, 38), Look::Field);
    AddOkCancel(page, 252);
    return page;
}

SkinPage BuildMacroManagerPage() {
    const QSize size(810, 540);
    SkinPage page("skin_macro_manager.ini", "macro_manager", size);
    page.background = [size](QPainter& p) {
        DrawWindowFrame(p, size, 50);
        DrawCard(p, QRect(14, 56, 240, 414));
        DrawCard(p, QRect(264, 56, 248, 414));
        DrawCard(p, QRect(522, 56, 274, 414));
        p.fillRect(QRect(534, 214, 250, 1), kCardEdge);
        DrawGlyph(p, Glyph::Gauge, QRectF(762, 64, 18, 18), kGlyph, 1.4);
        DrawGlyph(p, Glyph::Refresh, QRectF(762, 229, 18, 18), kGlyph, 1.4);
        p.setFont(ArtFont(11, true));
        p.setPen(kGlyph);
        p.drawText(QRect(720, 166, 40, 28), Qt::AlignCenter, QStringLiteral("ms"));
    };
    page.add("Title Msg Caption", QRect(20, 12, 600, 28), Look::Label);
    page.add("Exit", QRect(758, 9, 36, 32), Look::FlatIcon, Glyph::Cross);
    page.add("Macro Name Caption", QRect(24, 62, 220, 24), Look::Label);
    page.add("Macro Data Caption", QRect(274, 62, 228, 24), Look::Label);
    page.add("BUTTON_List_MacroName", QRect(24, 90, 220, 322), Look::Field);
    page.add("BUTTON_List_key_sequence", QRect(274, 90, 228, 322), Look::Field);
    page.add("BUTTON_New", QRect(24, 424, 68, 36), Look::Button);
    page.add("BUTTON_Delete", QRect(100, 424, 68, 36), Look::Button);
    page.add("BUTTON_Copy", QRect(176, 424, 68, 36), Look::Button);
    // The rectangle is shared through pages.h because the separate record button pictures are
    // exchanged at this spot; it ends at 386, 8 pixels before the next button.
    page.add("BUTTON_Start_Record", kStartRecordRect, Look::Button, Glyph::Record);
    page.add("BUTTON_Record_Start", QRect(394, 424, 50, 36), Look::IconButton, Glyph::Record);
    page.add("BUTTON_Record_Stop", QRect(452, 424, 50, 36), Look::IconButton, Glyph::Stop);

    page.add("BUTTON_Delay_ON_OFF", QRect(534, 62, 46, 24), Look::Toggle);
    page.add("BUTTON_Delay_ON", QRect(534, 100, 24, 24), Look::Radio);
    page.add("BUTTON_Delay_OFF", QRect(534, 134, 24, 24), Look::Radio);
    page.add("BUTTON_Delay_ON_FIXED", QRect(534, 168, 24, 24), Look::Radio);
    page.add("Delay On Caption", QRect(564, 100, 220, 24), Look::Label);
    page.add("Delay Off Caption", QRect(564, 134, 220, 24), Look::Label);
    page.add("Delay On Fixed Caption", QRect(564, 168, 100, 24), Look::Label);
    page.add("Edit_Fixed_Delay", QRect(664, 166, 56, 28), Look::Field);

    page.add("BUTTON_LoopTimes_ON_OFF", QRect(534, 226, 46, 24), Look::Toggle);
    const char* loops[] = {"BUTTON_LoopTimes", "BUTTON_LoopTimes_Until_Press", "BUTTON_LoopTimes_Until_Release"};
    const char* loopCaptions[] = {"Loop Times Caption", "Loop Times Until Press Caption",
                                  "Loop Times Until Release Caption"};
    for (int i = 0; i < 3; ++i) {
        const int y = 264 + i * 34;
        page.add(loops[i], QRect(534, y, 24, 24), Look::Radio);
        // The first caption stops at 664, where Edit_Times begins; the other two run to 770, just
        // short of the lamp at 774.
        page.add(loopCaptions[i], QRect(564, y, i == 0 ? 100 : 206, 24), Look::Label);
        // Lamp names count from 1, unlike i. The offset of 7 centres the 10-pixel lamp on the
        // 24-pixel radio.
        page.add("repeat" + std::to_string(i + 1), QRect(774, y + 7, 10, 10), Look::Indicator);
    }
    page.add("Edit_Times", QRect(664, 262, 56, 28), Look::Field);
    // These buttons are placed by hand at 104 by 38, so a change to AddOkCancel does not reach
    // this window.
    page.add("Cancel", QRect(578, 486, 104, 38), Look::Button);
    page.add("OK", QRect(690, 486, 104, 38), Look::Button);
    return page;
}

std::vector<SkinPage> BuildAllPages() {
    std::vector<SkinPage> pages;
    // The order here is the order of the returned list. Pages can be moved into it because the
    // closures built in this file hold copies of their sizes, not pointers to the page.
    pages.push_back(BuildMainPage());
    pages.push_back(BuildPerformancePage());
    pages.push_back(BuildBacklightPage());
    pages.push_back(BuildAssignmentPage());
    pages.push_back(BuildKeyboardPage());
    pages.push_back(BuildMessagePage());
    pages.push_back(BuildProfileDialog());
    pages.push_back(BuildLaunchProgramDialog());
    pages.push_back(BuildSendStringDialog());
    pages.push_back(BuildShortcutDialog());
    pages.push_back(BuildFireClickDialog());
    pages.push_back(BuildMacroManagerPage());
    return pages;
}

}  // namespace varkel::skinart
