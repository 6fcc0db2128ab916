// How each kind of control looks in the four states a skin page draws:
// the same picture of the page four times, with every control at rest,
// under the mouse, pressed or checked, and disabled.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>

namespace varkel::skinart {

enum class State { Normal, Over, Down, Disable };

enum class Look {
    Blank,       // nothing of its own (placeholders, extent rectangles)
    Label,       // text the program writes; identical in every state
    Field,       // recessed well an edit box or list is laid over
    Button,      // raised push button
    Dropdown,    // push button that opens a menu (chevron at its right)
    Chip,        // radio choice: a button with an indicator lamp
    Toggle,      // independent on/off switch
    Radio,       // small round radio without its own text
    Tab,         // page tab
    TabIcon,     // the icon tile beside a page tab
    FlatIcon,    // borderless glyph (window commands)
    IconButton,  // raised button showing only a glyph
    Swatch,      // colour cell whose white centre takes the colour
    Slider,      // slider track
    Spin,        // number field with up and down arrows
    Indicator,   // small lamp that lights when checked
    Bar,         // thin bar under a tile that lights with it
    Link,        // web link text
    Key,         // keyboard key cap
};

enum class Glyph {
    None, Minus, Cross, Help, Globe, Plus, Pencil, Check, Folder, Chevron, Record,
    Stop, Gauge, Bulb, Keycap, Import, Export, Refresh, Factory,
};

struct Control {
    std::string name;
    QRect rect;
    Look look = Look::Blank;
    Glyph glyph = Glyph::None;
    QString text;         // artwork text (only for controls the program leaves uncaptioned)
    QString legend2;      // second key legend (shifted symbol)
    QRect textRect;       // written to the description when not null
    int sliderSteps = 0;  // tick marks on a slider track
    bool drawInPage = true;  // false: its looks live only in separately named images
};

void DrawControl(QPainter& p, const Control& c, State s);
void DrawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& colour, qreal stroke = 1.6);

// Shared building blocks for page backgrounds.
void DrawCard(QPainter& p, const QRect& r, int radius = 10);
void DrawWell(QPainter& p, const QRect& r, int radius = 5);
void DrawHeadingRule(QPainter& p, int x, int y, int width);

}  // namespace varkel::skinart
