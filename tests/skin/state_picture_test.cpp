// Page pictures kept only inside the controls: decoded on first use, any
// part outside read back from the file, pastes kept, and the small pictures
// shared through the window's cache.
#include "skin/state_picture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "skin/picture_cache.h"
#include "skin/skin_pixels.h"
#include "support/qt_app.h"
#include "support/skin_fixture.h"

namespace varkel {
namespace {

// A 40 x 30 picture whose every pixel differs from its neighbours.
QImage Gradient() {
    QImage image(40, 30, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            uint8_t* p = PixelAt(image, x, y);
            // The largest values are 39 * 6 = 234, 29 * 8 = 232 and 39 + 29 = 68, so no byte wraps
            // and the first two bytes alone tell any pixel's place.
            p[0] = static_cast<uint8_t>(x * 6);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = static_cast<uint8_t>(x + y);
        }
    return image;
}

// The returned function holds a pointer to this object, so the object must stay in place and
// outlive the pictures that may still decode through it.
struct CountingDecoder {
    int calls = 0;
    QImage picture = Gradient();
    StatePicture::Decoder decoder() {
        return [this] {
            ++calls;
            return picture;
        };
    }
};

// A picture file read row by row, counting its reads and the rows read.
struct RowCountingFile {
    // The file must be in Format_RGB888: the decoder copies width * 3 bytes of each row as they
    // stand.
    explicit RowCountingFile(QImage file) : picture(std::move(file)) {}

    QImage picture;
    int reads = 0;
    std::set<int> rowsRead;

    StatePicture::RowDecoder decoder() {
        // The order of calls is the sink's protocol: the size first, then a buffer, the bytes and
        // rowDone for each row. A sink that refuses the size ends the read as a failure.
        return [this](std::span<const RowBand> bands, RowSink& sink) {
            ++reads;
            if (!sink.begin(picture.width(), picture.height())) return false;
            // A band runs from top up to but not including bottom, and a bottom below the picture
            // is cut to its height.
            for (const RowBand& band : bands)
                for (int y = band.top; y < std::min(band.bottom, picture.height()); ++y) {
                    // A set keeps a row once however often it is read; repeated reads show in the
                    // count of calls instead.
                    rowsRead.insert(y);
                    std::copy_n(picture.constScanLine(y), picture.width() * 3, sink.rowBuffer(y));
                    sink.rowDone(y);
                }
            return true;
        };
    }
};

// A new QImage has undefined pixels, so it is filled; otherwise comparing the untouched parts
// would mean nothing.
QImage Blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::black);
    return image;
}

TEST(StatePicture, IsDecodedOnFirstUseAndKeepsOnlyTheControlsParts) {
    CountingDecoder file;
    const QRegion controls = QRegion(2, 3, 10, 5) + QRegion(20, 10, 8, 8);
    StatePicture picture(file.decoder(), controls);
    EXPECT_EQ(file.calls, 0);
    // The constructor decoded nothing. The first question about the picture does, and the size
    // below is answered from that same decode.
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(40, 30));
    EXPECT_EQ(file.calls, 1);
    // The limit is 900 bytes, a quarter of the whole picture's 3600. The two parts hold 50 + 64 =
    // 114 pixels, or 342 bytes, which leaves room for some overhead but not for the whole picture.
    EXPECT_LT(picture.keptBytes(), 40 * 30 * 3 / 4);

    // Inside the kept parts: no second decode, and the file's pixels.
    QImage target = Blank(40, 30);
    // These rectangles give left, top, right and bottom with the last two exclusive, so {2, 3, 12,
    // 8} is the region's 10 x 5 part at (2, 3).
    picture.copyRect(target, {2, 3, 12, 8});
    picture.copyRect(target, {20, 10, 28, 18});
    EXPECT_EQ(file.calls, 1);
    EXPECT_EQ(target.copy(2, 3, 10, 5), file.picture.copy(2, 3, 10, 5));
    EXPECT_EQ(target.copy(20, 10, 8, 8), file.picture.copy(20, 10, 8, 8));
}

TEST(StatePicture, PartsOutsideTheControlsComeFromTheFileOnceAndStay) {
    CountingDecoder file;
    StatePicture picture(file.decoder(), QRegion(0, 0, 5, 5));
    QImage target = Blank(40, 30);
    // Straddles the kept part and the page outside it, and the picture's edge.
    picture.copyRect(target, {3, 3, 45, 12});
    // One decode fetched the kept 5 x 5 part and a second the rest of the rectangle. The right
    // edge of 45 is cut to the picture's 40, leaving 37 columns and 9 rows.
    EXPECT_EQ(file.calls, 2);
    EXPECT_EQ(target.copy(3, 3, 37, 9), file.picture.copy(3, 3, 37, 9));
    EXPECT_EQ(target.pixel(2, 2), Blank(1, 1).pixel(0, 0)) << "drawn outside the rectangle";
    // This stretch of row 5 lies inside the rectangle read above, so it must not cost a third
    // decode.
    picture.copyRow(target, 5, 10, 30);
    EXPECT_EQ(file.calls, 2);
    EXPECT_EQ(picture.pixel(39, 29), PackedPixel(file.picture, 39, 29));
    // Column 39 is the last one; a place beyond it gives no value rather than the nearest pixel.
    EXPECT_EQ(picture.pixel(40, 0), std::nullopt);
}

TEST(StatePicture, PastesShowInCopiesPartsAndTheWholePicture) {
    CountingDecoder file;
    StatePicture picture(file.picture, file.decoder(), QRegion(10, 10, 10, 10));
    QImage stamp(6, 6, QImage::Format_RGB888);
    stamp.fill(QColor(1, 2, 3));
    // Pastes a 4 x 4 block from (2, 2) of the stamp; one column of the
    // target lies outside the kept part.
    picture.paste({9, 12, 13, 16}, stamp, 2, 2);

    QImage expected = file.picture.copy();
    // The stamp has one colour, so its pixel (0, 0) can stand for each pasted pixel.
    for (int y = 12; y < 16; ++y)
        for (int x = 9; x < 13; ++x) std::copy_n(PixelAt(stamp, 0, 0), 3, PixelAt(expected, x, y));
    EXPECT_EQ(picture.whole(), expected);
    QImage target = Blank(40, 30);
    picture.copyRect(target, {0, 0, 40, 30});
    EXPECT_EQ(target, expected);
    // The 6 x 6 part reaches one pixel past the paste on every side, so it mixes pasted pixels
    // with those of the file.
    EXPECT_EQ(picture.part(QRect(8, 11, 6, 6)), expected.copy(8, 11, 6, 6));
}

TEST(StatePicture, CopiesKeepTheirPartsAfterTheOriginalGoesAndTakePastesApart) {
    CountingDecoder file;
    // Parts of several sizes, read from the file into the kept tiles.
    const QRegion controls = QRegion(1, 1, 3, 2) + QRegion(10, 4, 17, 9) + QRegion(30, 20, 9, 9);
    auto original = std::make_unique<StatePicture>(file.decoder(), controls);
    // Asking here forces the decode before the copy is made, so the copy starts out with the
    // decoded parts.
    ASSERT_FALSE(original->isNull());
    StatePicture copy = *original;
    QImage stamp(4, 4, QImage::Format_RGB888);
    stamp.fill(QColor(9, 8, 7));
    // The paste falls in the second control's part after the copy was taken. The original must
    // show it, while the copy is compared with the unpasted file below.
    original->paste({10, 4, 14, 8}, stamp, 0, 0);
    EXPECT_EQ(original->part(QRect(10, 4, 4, 4)), stamp);
    original.reset();

    for (const QRect& r : controls) EXPECT_EQ(copy.part(r), file.picture.copy(r)) << "tile at " << r.x() << "," << r.y();
    EXPECT_EQ(file.calls, 1);
}

TEST(StatePicture, ReadsOnlyTheRowsItsPartsLieIn) {
    const QImage file = Gradient();
    RowCountingFile counted(file);
    std::set<int>& rowsRead = counted.rowsRead;
    const StatePicture::RowDecoder rows = counted.decoder();
    // Two bands of rows, the second with two parts side by side.
    const QRegion controls = QRegion(2, 3, 10, 2) + QRegion(5, 20, 4, 3) + QRegion(30, 21, 6, 4);
    StatePicture picture(rows, controls);
    EXPECT_EQ(picture.size(), QSize(40, 30));
    // The parts side by side cover rows 20 to 22 and 21 to 24; together that is 20 to 24, with the
    // gap from 5 to 19 left unread.
    EXPECT_EQ(rowsRead, (std::set<int>{3, 4, 20, 21, 22, 23, 24}));
    QImage target = Blank(40, 30);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 for exclusive edges.
    for (const QRect& r : controls) picture.copyRect(target, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    for (const QRect& r : controls) EXPECT_EQ(target.copy(r), file.copy(r));

    // A part outside: only its rows, once.
    rowsRead.clear();
    EXPECT_EQ(picture.pixel(39, 10), PackedPixel(file, 39, 10));
    EXPECT_EQ(rowsRead, std::set<int>{10});
    rowsRead.clear();
    EXPECT_EQ(picture.pixel(39, 10), PackedPixel(file, 39, 10));
    EXPECT_TRUE(rowsRead.empty());
}

TEST(StatePicture, APasteBeforeFirstUseWaitsForItAndItsPixelsAreNeverRead) {
    const QImage file = Gradient();
    RowCountingFile counted(file);
    const int& reads = counted.reads;
    const std::set<int>& rowsRead = counted.rowsRead;
    StatePicture picture(counted.decoder(), QRegion(2, 3, 10, 2));
    QImage stamp(8, 6, QImage::Format_RGB888);
    stamp.fill(QColor(1, 2, 3));
    // Outside the kept part, and partly outside the picture.
    picture.paste({36, 10, 44, 16}, stamp, 0, 0);
    // The paste has to be remembered without opening the file, although the picture's size is
    // still unknown and half the stamp will turn out to lie beyond column 39.
    EXPECT_EQ(reads, 0);

    EXPECT_EQ(picture.part(QRect(36, 10, 4, 6)), stamp.copy(0, 0, 4, 6));
    EXPECT_EQ(picture.part(QRect(2, 3, 10, 2)), file.copy(2, 3, 10, 2));
    EXPECT_EQ(reads, 1);
    // Rows 10 to 15 are absent: the pasted pixels cover all that was asked of them, so the file
    // had nothing to add.
    EXPECT_EQ(rowsRead, (std::set<int>{3, 4}));

    // A file that gives no picture takes no paste either.
    StatePicture none(StatePicture::RowDecoder([](std::span<const RowBand>, RowSink&) { return false; }),
                      QRegion(0, 0, 5, 5));
    none.paste({0, 0, 4, 4}, stamp, 0, 0);
    // The decoder fails without announcing a size, and the waiting paste must not create a picture
    // by itself.
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.part(QRect(0, 0, 4, 4)).isNull());
}

TEST(StatePicture, NoFileMeansNoPictureAndNothingDrawn) {
    StatePicture absent(StatePicture::Decoder{}, QRegion(0, 0, 5, 5));
    EXPECT_TRUE(absent.isNull());
    QImage target = Blank(5, 5);
    absent.copyRect(target, {0, 0, 5, 5});
    EXPECT_EQ(target, Blank(5, 5));
    EXPECT_TRUE(absent.whole().isNull());
    // A decoder that yields a null image counts the same as having no decoder.
    StatePicture unreadable([] { return QImage(); }, QRegion(0, 0, 5, 5));
    EXPECT_TRUE(unreadable.isNull());
}

TEST(PictureCache, PagesOfOneWindowShareTheSmallPicturesAndWindowsDoNot) {
    // Qt needs the application object before the first QWidget is made.
    varkel::testing::WidgetApp();
    test::SkinFolder folder;
    test::WriteSolidSkin(folder, "a.ini", 60, 40, {"A,5,5,20,10"});
    folder.write("scroll_arrow_up.bmp", test::SolidBmp24(8, 12, 0x00FF00));
    QWidget window;
    // The dialog is a top-level window of its own, yet as a child of the window it must find the
    // same cache. Its parent deletes it.
    auto* dialog = new QWidget(&window, Qt::Dialog);
    auto first = SkinPage::CreateSkinPage(folder.path(), "a.ini", &window, {}, 0, 0);
    auto second = SkinPage::CreateSkinPage(folder.path(), "a.ini", dialog, {}, 0, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(PictureCache::Of(dialog), PictureCache::Of(&window));
    // Two null images would both give a null pointer and pass the comparison below, so the picture
    // must exist first.
    ASSERT_FALSE(first->thumbImage(0).isNull());
    // Equal addresses prove one shared pixel buffer, which equal contents would not.
    EXPECT_EQ(first->thumbImage(0).constBits(), second->thumbImage(0).constBits());

    QWidget otherWindow;
    auto third = SkinPage::CreateSkinPage(folder.path(), "a.ini", &otherWindow, {}, 0, 0);
    ASSERT_TRUE(third);
    EXPECT_NE(PictureCache::Of(&otherWindow), PictureCache::Of(&window));
    EXPECT_NE(first->thumbImage(0).constBits(), third->thumbImage(0).constBits());
}

}  // namespace
}  // namespace varkel
