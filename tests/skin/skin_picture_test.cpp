// The picture widget of a skin page: what it paints is the back buffer,
// pixel for pixel, and held flushes reach it as one repaint.
#include "support/page_fixture.h"

#include "skin/skin_pixels.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>

namespace varkel {
namespace {

using test::Bmp24;
using test::PageTest;

// The painted picture as 0x00BBGGRR, like the back buffer.
PackedColour Shown(const QImage& painted, int x, int y) {
    const QRgb c = painted.pixel(x, y);
    return PackColour(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c)));
}

// Counts the paint events of a widget and unites their areas.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            area += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int paints = 0;
    QRegion area;
};

TEST_F(PageTest, ThePictureShowsTheBackBufferPixelForPixelWholeAndInPart) {
    // Wide enough that a repaint of the whole is shown in several bands,
    // with every pixel different.
    const int w = 900;
    const int h = 160;
    folder.write("n.bmp", Bmp24(w, h, [](int x, int y) {
                     return PackColour(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y));
                 }));
    folder.writeText("p.ini", "[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=A,0,0,5,5\n");
    auto page = OpenPage("p.ini");
    ASSERT_NE(page, nullptr);
    const QImage& buffer = page->backBuffer();
    for (const QRect area : {QRect(0, 0, w, h), QRect(333, 47, 101, 90)}) {
        SCOPED_TRACE(::testing::Message() << area.x() << "," << area.y());
        const QImage painted = page->picture()->grab(area).toImage();
        ASSERT_EQ(painted.size(), area.size());
        int wrong = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                wrong += Shown(painted, x, y) != PackedPixel(buffer, area.x() + x, area.y() + y) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PageTest, HeldFlushesReachThePictureAsOneRepaintOnRelease) {
    auto page = MakePage({"A,0,0,10,10", "B,100,40,10,10"}, 120, 60);
    for (const char* name : {"A", "B"}) page->MakeTintArea(name, 255);
    owner->show();
    PaintCounter counter;
    page->picture()->installEventFilter(&counter);
    ASSERT_TRUE(varkel::testing::WaitFor([&] { return counter.paints > 0; }));  // shown once
    counter.paints = 0;
    counter.area = {};

    page->HoldFlushes();
    page->HoldFlushes();
    page->SetControlColour("A", 0x0000FF, 255);
    page->SetControlColour("B", 0x00FF00, 255);
    page->ReleaseFlushes();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "shown while still held";

    page->ReleaseFlushes();
    ASSERT_TRUE(varkel::testing::WaitFor([&] { return counter.paints > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(counter.area.contains(QRect(0, 0, 10, 10)));
    EXPECT_TRUE(counter.area.contains(QRect(100, 40, 10, 10)));
}

}  // namespace
}  // namespace varkel
