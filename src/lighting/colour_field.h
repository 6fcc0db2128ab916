// The colour field and colour bar of the backlight page: a field of hue
// (across) by saturation (up) and a bar of value (across). The mouse drags
// their marker and the arrow keys step it; either reports each change of its
// axes with colourPicked. Both draw their colours from a cached image made
// scanline by scanline.
#pragma once

#include <QImage>
#include <QWidget>

#include "lighting/colour_space.h"

namespace varkel {

class ColourAxesWidget : public QWidget {
    Q_OBJECT
public:
    explicit ColourAxesWidget(QWidget* parent = nullptr);

    // The colour shown; moves the marker, reports nothing.
    void setColour(const HsvColour& colour);
    const HsvColour& colour() const { return colour_; }
    uint32_t packedColour() const { return packedOfHsv(colour_); }

Q_SIGNALS:
    // The user moved the marker; colour() holds the new colour.
    void colourPicked();

protected:
    // The widget's own axes from a point, and the point of the colour.
    virtual void pickAt(QPoint point) = 0;
    virtual QPoint markerPoint() const = 0;
    // One step of the arrow key `key`; false for other keys.
    virtual bool step(int key) = 0;
    // Remakes the cached image for the current size and colour.
    virtual void renderImage(QImage& image) const = 0;
    // Whether a change from `before` to the current colour needs a new image.
    virtual bool imageDependsOn(const HsvColour& before) const = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Sets the colour after a user action and reports it when it changed.
    void pick(const HsvColour& colour);
    HsvColour colour_;

private:
    void updateImage(const HsvColour& before);
    QImage image_;
};

// Hue across, saturation up; drawn at full value.
class ColourField : public ColourAxesWidget {
    Q_OBJECT
public:
    explicit ColourField(QWidget* parent = nullptr);

protected:
    void pickAt(QPoint point) override;
    QPoint markerPoint() const override;
    bool step(int key) override;
    void renderImage(QImage& image) const override;
    bool imageDependsOn(const HsvColour&) const override { return false; }
};

// Value across, from black to the colour of the field's hue and saturation.
class ColourBar : public ColourAxesWidget {
    Q_OBJECT
public:
    explicit ColourBar(QWidget* parent = nullptr);

protected:
    void pickAt(QPoint point) override;
    QPoint markerPoint() const override;
    bool step(int key) override;
    void renderImage(QImage& image) const override;
    bool imageDependsOn(const HsvColour& before) const override;
};

}  // namespace varkel
