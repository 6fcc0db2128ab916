// One page of the default skin: its size, its controls in description order
// and the painting of its background. Renders the four look images and the
// mask, and writes them with the description into the skin folder.
#pragma once

#include <QDir>
#include <QImage>
#include <QSize>
#include <functional>
#include <string>
#include <vector>

#include "looks.h"

namespace varkel::skinart {

enum class MaskStyle {
    Rounded,   // a window: white outside the rounded corners
    Keyboard,  // key faces black so the key colours tint only them
};

class SkinPage {
public:
    SkinPage(std::string description, std::string imageStem, QSize size);

    Control& add(std::string name, QRect rect, Look look, Glyph glyph = Glyph::None);

    // Painted once under the controls in every look (cards, headings, brand).
    std::function<void(QPainter&)> background;
    MaskStyle maskStyle = MaskStyle::Rounded;
    int cornerRadius = 14;

    const std::string& description() const { return description_; }
    QSize size() const { return size_; }
    const std::vector<Control>& controls() const { return controls_; }

    // At `scale` pixels to a page unit: 2 draws the page for twice the
    // resolution, with the same layout.
    QImage render(State state, int scale = 1) const;
    QImage renderMask(int scale = 1) const;

    // Writes the description and its five images, the looks also drawn for
    // twice the resolution (and the mask, where it marks the key faces);
    // false on the first failure, with the reason in `error`.
    bool write(const QDir& skinFolder, QString& error) const;

private:
    QString imageName(const char* suffix, const char* extension) const;
    bool writeDoubleSize(const QDir& skinFolder, QString& error) const;

    std::string description_;
    std::string stem_;
    QSize size_;
    std::vector<Control> controls_;
};

// Saves a look image in the skin's formats: 24-bit BMP or baseline JPEG,
// chosen by the file name's extension.
bool SaveSkinImage(const QImage& image, const QString& path);

// The name of a picture drawn for twice the resolution: "name@2x.bmp" for
// "name.bmp".
QString DoubleSizeName(const QString& name);

// A mask image in its 8-bit palette form.
bool SaveMaskImage(const QImage& mask, const QString& path);

}  // namespace varkel::skinart
