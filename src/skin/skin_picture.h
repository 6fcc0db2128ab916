// The picture widget a skin page places on its owner: shows the page's back
// buffer and hands every mouse event to the page, and the pointer's
// leaving, so that nothing polls while the pointer is elsewhere. The buffer
// may hold more pixels than the page has units (a skin drawn for twice the
// resolution), and the window may be drawn scaled down to fit its screen
// (WindowFit): the picture shows the buffer at its window's size and hands
// the page its pointer positions in page units.
// It also takes the keyboard: Tab and Shift+Tab go through the page's
// controls, Space and Enter press, the arrows step a slider, a number or a
// radio group, F6 goes to the next page of the window. The control with the
// focus wears a ring once a key has been used, as on desktops, so that the
// pictures a mouse user sees stay as they are.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace varkel {

class SkinPage;
class WindowFit;

class SkinPicture : public QWidget {
    Q_OBJECT
public:
    // `scale`: buffer pixels to a page unit.
    SkinPicture(SkinPage& page, const QImage& backBuffer, int scale, QWidget* owner);

    // The page's size in its units.
    QSize pageSize() const;
    // The page read its pictures at another resolution.
    void setScale(int scale) { scale_ = std::max(1, scale); }
    // A page point on the screen, through the window's fit, and back.
    QPoint pageToGlobal(QPoint pagePoint) const;
    QPoint globalToPage(QPoint global) const { return toPage(mapFromGlobal(QPointF(global))); }
    // The back buffer changed; `area` (page units) null means all of it.
    void showBuffer(std::optional<QRect> area);
    // An outline drawn over the buffer (not into it) until the next showBuffer.
    void showRubberBand(const QRect& band);
    const std::optional<QRect>& rubberBand() const { return band_; }
    void detachPage() { page_ = nullptr; }
    SkinPage* page() const { return page_; }
    // Whether the focus ring shows now, and where (page units).
    bool showsFocusRing() const;
    QRect focusRing() const;
    // Whether another page's picture lies over this one whole: the page is
    // not shown, and the keyboard passes it by.
    bool coveredBySibling() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void forward(QMouseEvent* event, bool buttonEvent);
    double factor() const;
    QPoint toPage(QPointF shown) const;
    // Draws the part of the buffer under `exposed` (widget pixels) at the
    // window's fit, or at twice the resolution.
    void paintScaled(QPainter& painter, const QRect& exposed);
    void paintFocusRing(QPainter& painter) const;
    // Widget pixels of a page rectangle, as the window's fit shows it.
    QRect shownRect(const QRect& units) const;
    void updateRing(const QRect& units) { update(shownRect(units)); }
    void focusNextPage();

    SkinPage* page_;
    const QImage& buffer_;
    int scale_;
    QPointer<WindowFit> fit_;
    std::optional<QRect> band_;
    bool keyUsed_ = false;  // a key moved the focus here since the last click
};

}  // namespace varkel
