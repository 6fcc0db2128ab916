// varkel-skin-view's window: clicks print the control's name, right-click
// actions change the checked and disabled looks of the control under the
// cursor, and missing pictures are reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <sstream>

#include "skin_view/skin_viewer.h"
#include "support/qt_app.h"

namespace varkel::skinview {
namespace {

QString SkinFolder() { return QString::fromLocal8Bit(std::getenv("VARKEL_PROGRAM_DIR")) + QStringLiteral("/skins/"); }

// googletest builds a fresh fixture object for each test, so clicks_ starts out empty and outlives
// the viewer that writes to it.
class SkinViewerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        varkel::testing::WidgetApp();
    }
    std::ostringstream clicks_;
};

TEST_F(SkinViewerTest, PrintsTheNameOfEachClickedControl) {
    SkinViewer viewer(clicks_, {});
    QString error;
    ASSERT_TRUE(viewer.open(SkinFolder() + QStringLiteral("skin_message.ini"), error)) << error.toStdString();
    SkinPage* page = viewer.page();
    const SkinControl* cancel = page->FindSkinControl("BUTTON_CANCEL");
    ASSERT_NE(cancel, nullptr);
    // The centre comes from the loaded rectangle, so a changed layout in the ini moves the click
    // along with the button.
    const int x = (cancel->lookRect.left + cancel->lookRect.right) / 2;
    const int y = (cancel->lookRect.top + cancel->lookRect.bottom) / 2;
    page->MouseEvent(x, y, true, true);
    page->MouseEvent(x, y, false, true);
    page->MouseEvent(5, 5, true, true);  // an empty spot: no click
    page->MouseEvent(5, 5, false, true);
    // Comparing the whole text also shows that the press and release pair printed one line, not
    // two, and that the empty spot added nothing.
    EXPECT_EQ(clicks_.str(), "BUTTON_CANCEL\n");
}

TEST_F(SkinViewerTest, TogglesCheckedAndDisabledOfTheControlAtAPoint) {
    SkinViewer viewer(clicks_, {});
    QString error;
    ASSERT_TRUE(viewer.open(SkinFolder() + QStringLiteral("skin_keyboard.ini"), error));
    // The pointer leads to the page's own control, so the toggles below can be read back through
    // it.
    SkinControl* key = viewer.page()->FindSkinControl("KEY_ESC");
    ASSERT_NE(key, nullptr);
    const QPoint inside((key->lookRect.left + key->lookRect.right) / 2, (key->lookRect.top + key->lookRect.bottom) / 2);
    ASSERT_EQ(viewer.controlAt(inside), key);
    // One pixel past the key's right edge has to miss, which needs the skin to leave a gap there.
    EXPECT_EQ(viewer.controlAt(QPoint(key->lookRect.right + 1, 1)), nullptr);

    // copy() takes the pixels now; the later redraw of the back buffer cannot change this picture.
    const QImage before = viewer.page()->backBuffer().copy();
    viewer.toggleChecked(*key);
    EXPECT_TRUE(key->checked);
    EXPECT_NE(viewer.page()->backBuffer(), before);  // drawn in the Down look
    viewer.toggleChecked(*key);
    EXPECT_FALSE(key->checked);
    viewer.toggleEnabled(*key);
    EXPECT_FALSE(key->enabled);
    EXPECT_TRUE(viewer.warnings().isEmpty()) << viewer.warnings().join(QLatin1Char(';')).toStdString();
}

TEST_F(SkinViewerTest, ReportsAMissingDescriptionAndMissingPictures) {
    SkinViewer viewer(clicks_, {});
    QString error;
    EXPECT_FALSE(viewer.open(QStringLiteral("/nonexistent/skin_x.ini"), error));
    EXPECT_FALSE(error.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage normal(8, 4, QImage::Format_RGB888);
    normal.fill(Qt::gray);
    ASSERT_TRUE(normal.save(dir.filePath(QStringLiteral("n.bmp")), "BMP"));
    QFile ini(dir.filePath(QStringLiteral("skin_x.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SCREEN]\nNormal=n.bmp\n[BUTTONPOS]\n1=A,0,0,4,4\n");
    // Closing flushes QFile's buffer; before that the viewer could read an empty or partial
    // description.
    ini.close();
    // Opening succeeds although only Normal is named: a missing description is an error, but
    // missing pictures only become warnings.
    ASSERT_TRUE(viewer.open(ini.fileName(), error)) << error.toStdString();
    const QStringList warnings = viewer.warnings();
    EXPECT_TRUE(warnings.contains(QStringLiteral("no Over image")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("no Mask image")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("slider thumb 0 missing")));
}

}  // namespace
}  // namespace varkel::skinview
