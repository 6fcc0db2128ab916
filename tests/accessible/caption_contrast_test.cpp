// Every text the default skin's windows draw stands out from the picture
// under it: at least 4.5:1, for captions drawn into the pages and for the
// text boxes laid over them, their placeholders included.
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <string>
#include <vector>

#include "app/main_pages.h"
#include "keys/text_dialog.h"
#include "skin/contrast.h"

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

}  // namespace
}  // namespace varkel::app
