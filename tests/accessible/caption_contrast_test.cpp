// Every text the default skin's windows draw stands out from the picture
// under it: at least 4.5:1, for captions drawn into the pages and for the
// text boxes laid over them, their placeholders included. The focus ring
// stands out from the skin it is drawn on: at least 3:1.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <string>
#include <vector>

#include "app/main_pages.h"
#include "keys/text_dialog.h"
#include "skin/contrast.h"
#include "skin/skin_picture.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

QRgb Rgb(PackedColour c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The mean colour of `picture` over `area`: the ground a caption is drawn on.
QRgb MeanColour(const QImage& picture, const QRect& area) {
    const QRect r = area.intersected(picture.rect());
    if (r.isEmpty()) return qRgb(0, 0, 0);
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
        }
    const double n = double(r.width()) * r.height();
    return qRgb(int(red / n + 0.5), int(green / n + 0.5), int(blue / n + 0.5));
}

// The captions of `page` that fall short, as "control: ratio" lines.
std::vector<std::string> FaintCaptions(const SkinPage& page, const std::string& where) {
    std::vector<std::string> faint;
    for (const auto& control : page.controls()) {
        const SkinControl& c = *control;
        if (!c.visible || c.caption.trimmed().isEmpty()) continue;
        const QImage& picture = c.checked ? page.downImage() : !c.enabled && !page.disableImage().isNull()
                                                                 ? page.disableImage()
                                                                 : page.normalImage();
        const SkinRect& t = c.textRect;
        const QRect area = QRect(t.left, t.top, t.width(), t.height()).intersected(
            QRect(c.lookRect.left, c.lookRect.top, c.lookRect.width(), c.lookRect.height()));
        const double ratio = ContrastRatio(Rgb(c.fonts[c.fontIndex()].colour), MeanColour(picture, area));
        if (ratio < kTextContrast)
            faint.push_back(where + " " + c.name + ": " + std::to_string(ratio) + " " +
                            QColor(Rgb(c.fonts[c.fontIndex()].colour)).name().toStdString() + " on " +
                            QColor(MeanColour(picture, area)).name().toStdString());
    }
    return faint;
}

// The text boxes of `window` that fall short, text or placeholder.
std::vector<std::string> FaintBoxes(const QWidget& window, const std::string& where) {
    std::vector<std::string> faint;
    for (const QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->isVisibleTo(&window)) continue;
        const QPalette& p = box->palette();
        const QRgb base = p.color(QPalette::Base).rgb();
        if (ContrastRatio(p.color(QPalette::Text).rgb(), base) < kTextContrast)
            faint.push_back(where + " " + box->objectName().toStdString() + " text");
        // The placeholder is blended onto the box by its alpha.
        const QColor hint = p.color(QPalette::PlaceholderText);
        const double a = hint.alphaF();
        const QRgb shown = qRgb(int(hint.red() * a + qRed(base) * (1 - a)), int(hint.green() * a + qGreen(base) * (1 - a)),
                                int(hint.blue() * a + qBlue(base) * (1 - a)));
        if (!box->placeholderText().isEmpty() && ContrastRatio(shown, base) < kTextContrast)
            faint.push_back(where + " " + box->objectName().toStdString() + " placeholder");
    }
    return faint;
}

TEST(CaptionContrast, EveryTextOfTheMainWindowsPagesStandsOut) {
    testing::ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    rig.window->show();
    std::vector<std::string> faint = FaintCaptions(rig.mainPage(), "main");
    for (int index : {kPerformancePage, kBacklightPage, kAssignmentPage}) {
        rig.window->pages().showPage(index);
        const auto more = FaintCaptions(*rig.window->pages().contentPage(index), "page " + std::to_string(index));
        faint.insert(faint.end(), more.begin(), more.end());
        const auto boxes = FaintBoxes(*rig.window, "page " + std::to_string(index));
        faint.insert(faint.end(), boxes.begin(), boxes.end());
    }
    EXPECT_TRUE(faint.empty()) << ::testing::PrintToString(faint);
}

TEST(CaptionContrast, TheProfileDialogsLabelsBoxesAndPlaceholdersStandOut) {
    testing::ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    rig.window->show();
    TextDialog& dialog = *rig.window->textDialog();
    std::vector<std::string> faint;
    bool shown = false;
    QObject::connect(&dialog, &TextDialog::pageShown, &dialog, [&](SkinPage* page) {
        shown = true;
        dialog.nameBox().clear();  // the placeholders show in empty boxes
        dialog.pathBox().clear();
        faint = FaintCaptions(*page, "profile dialog");
        const auto boxes = FaintBoxes(dialog, "profile dialog");
        faint.insert(faint.end(), boxes.begin(), boxes.end());
        QMetaObject::invokeMethod(&dialog, [&] { dialog.reject(); }, Qt::QueuedConnection);
    });
    rig.click("Edit");
    ASSERT_TRUE(WaitFor([&] { return shown && !dialog.isVisible(); }));
    EXPECT_TRUE(faint.empty()) << ::testing::PrintToString(faint);
}

// The pixels of the ring's frame (two wide) where the ring, shown on
// `withRing`, stands out less than 3:1 from the skin under it, shown on
// `without`; and how many of its pixels the ring changed.
struct RingReading {
    std::vector<std::string> faint;
    int drawn = 0;
};
RingReading ReadRing(const QImage& withRing, const QImage& without, const QRect& ring, const std::string& where) {
    RingReading reading;
    const QRect inner = ring.adjusted(2, 2, -2, -2);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (inner.contains(x, y) || !withRing.valid(x, y)) continue;
            const QRgb shown = withRing.pixel(x, y);
            const QRgb skin = without.pixel(x, y);
            reading.drawn += shown != skin;
            if (const double ratio = ContrastRatio(shown, skin); ratio < kMarkContrast && reading.faint.size() < 5)
                reading.faint.push_back(where + " (" + std::to_string(x) + "," + std::to_string(y) + "): " +
                                        std::to_string(ratio) + " " + QColor(shown).name().toStdString() + " on " +
                                        QColor(skin).name().toStdString());
        }
    return reading;
}

// The ring as the keyboard brings it: the first control of each page,
// reached by Tab, against the same page drawn without the focus.
TEST(FocusRingContrast, TheRingStandsOutFromTheSkinAroundTheFirstControlOfEachPage) {
    testing::ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    rig.start();
    rig.window->show();
    rig.window->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == rig.window.get(); }));
    for (int index : {kPerformancePage, kBacklightPage, kAssignmentPage}) {
        rig.window->pages().showPage(index);
        auto* picture = qobject_cast<SkinPicture*>(rig.window->pages().contentPage(index)->picture());
        ASSERT_NE(picture, nullptr);
        const std::string where = "page " + std::to_string(index);
        picture->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return picture->showsFocusRing(); })) << where;
        const QRect ring = picture->focusRing();
        const QImage withRing = picture->grab().toImage();
        picture->clearFocus();
        ASSERT_TRUE(WaitFor([&] { return !picture->showsFocusRing(); })) << where;
        const QImage without = picture->grab().toImage();
        ASSERT_EQ(withRing.size(), picture->pageSize()) << "drawn at one pixel a unit";
        const RingReading reading = ReadRing(withRing, without, ring, where);
        EXPECT_GT(reading.drawn, ring.width() + ring.height()) << where << ": the ring is drawn";
        EXPECT_TRUE(reading.faint.empty()) << ::testing::PrintToString(reading.faint);
    }
}

}  // namespace
}  // namespace varkel::app
