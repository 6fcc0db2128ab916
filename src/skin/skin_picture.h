// The picture widget a skin page places on its owner: shows the page's back
// buffer at natural size and hands every mouse event to the page, and the
// pointer's leaving, so that nothing polls while the pointer is elsewhere.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>

namespace varkel {

class SkinPage;

class SkinPicture : public QWidget {
    Q_OBJECT
public:
    SkinPicture(SkinPage& page, const QImage& backBuffer, QWidget* owner);

    // The back buffer changed; `area` null means all of it.
    void showBuffer(std::optional<QRect> area);
    // An outline drawn over the buffer (not into it) until the next showBuffer.
    void showRubberBand(const QRect& band);
    const std::optional<QRect>& rubberBand() const { return band_; }
    void detachPage() { page_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void forward(QMouseEvent* event, bool buttonEvent);

    SkinPage* page_;
    const QImage& buffer_;
    std::optional<QRect> band_;
};

}  // namespace varkel
