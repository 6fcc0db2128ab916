// Reading skin files: description lines, the "BUTTONPOS" order, BMP and
// JPEG decoding, the extension rule and the mask's runs.
#include "skin/bmp_reader.h"
#include "skin/mask_region.h"
#include "skin/image_file.h"
#include "skin/jpeg_reader.h"
#include "skin/skin_description.h"
#include "support/skin_fixture.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include <jpeglib.h>

#include <gtest/gtest.h>

namespace varkel {
namespace {

using test::Bmp24;
using test::SkinFolder;
using test::SolidBmp24;

// One control line with the geometry it must give. Where creates is false the other fields are not
// compared.
struct LineCase {
    const char* value;
    bool creates;
    SkinRect rect;
    SkinRect textRect;
    int slantX;
    int slantY;
};

// The first four numbers are left, top, width and height, so 10,20,80,24 ends at 90,44. One or two
// more numbers are a slant: 12 moves the text's left edge to 12, -7 moves its right edge from 100
// to 93, and the vertical slant leaves the text rectangle alone. Four more are, in these cases, a
// text rectangle inside the control, where an extent that does not fit, such as 5 + 200 against
// 100, leaves that axis at the control's full extent.
TEST(SkinDescription, ControlLinesGiveRectangleTextRectangleAndSlant) {
    // In the 6abc line the 6 is still taken: the text starts at 1 + 6 = 7, and the 9 after it is
    // not read.
    const LineCase cases[] = {
        {"Apply,10,20,80,24", true, {10, 20, 90, 44}, {10, 20, 90, 44}, 0, 0},
        {"Tab,0,0,100,30,12", true, {0, 0, 100, 30}, {12, 0, 100, 30}, 12, 0},
        {"Tab,0,0,100,30,-7,3", true, {0, 0, 100, 30}, {0, 0, 93, 30}, -7, 3},
        {"Text,0,0,100,30,5,5,50,20", true, {0, 0, 100, 30}, {5, 5, 55, 25}, 0, 0},
        // The horizontal extent leaves the control: only the vertical one is taken.
        {"Text,0,0,100,30,5,5,200,20", true, {0, 0, 100, 30}, {0, 5, 100, 25}, 0, 0},
        // One of c, d negative still means a text rectangle, not a slant.
        {"Text,0,0,100,30,5,5,-1,20", true, {0, 0, 100, 30}, {0, 5, 100, 25}, 0, 0},
        {"Basic Color1, 3, 4,5,6", true, {3, 4, 8, 10}, {3, 4, 8, 10}, 0, 0},
        // As with "%d,": a blank before a comma ends the parse.
        {"Gap,3 ,4,5,6", false, {}, {}, 0, 0},
        // The parse stops at the first field that is not a number.
        {"Odd,1,2,30,40,x,9", true, {1, 2, 31, 42}, {1, 2, 31, 42}, 0, 0},
        {"Odd,1,2,30,40,6abc,9", true, {1, 2, 31, 42}, {7, 2, 31, 42}, 6, 0},
        {"Zero,10,20,0,24", false, {}, {}, 0, 0},
        {"Flat,10,20,5,-1", false, {}, {}, 0, 0},
        {",10,20,80,24", false, {}, {}, 0, 0},
        {"NoNumbers", false, {}, {}, 0, 0},
        {"Short,1,2,3", false, {}, {}, 0, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.value);
        const auto line = ParseControlLine(c.value);
        ASSERT_EQ(line.has_value(), c.creates);
        if (!line) continue;
        const ControlGeometry g = GeometryOf(*line);
        EXPECT_EQ(g.rect, c.rect);
        EXPECT_EQ(g.textRect, c.textRect);
        EXPECT_EQ(g.slantX, c.slantX);
        EXPECT_EQ(g.slantY, c.slantY);
    }
}

TEST(SkinDescription, NamesKeepBlanksAndCaseAndOverLongNamesCreateNothing) {
    EXPECT_EQ(ParseControlLine("Basic Color1,1,1,2,2")->name, "Basic Color1");
    EXPECT_EQ(ParseControlLine(std::string(259, 'n') + ",1,1,2,2")->name.size(), 259u);
    EXPECT_FALSE(ParseControlLine(std::string(260, 'n') + ",1,1,2,2"));
    // Huge numbers are clamped instead of overflowing the rectangle.
    const auto huge = ParseControlLine("Big,99999999999,0,99999999999,5");
    ASSERT_TRUE(huge);
    // If left plus width wrapped around, right would end up below left.
    EXPECT_GT(GeometryOf(*huge).rect.right, GeometryOf(*huge).rect.left);
}

// Keys neither sort the controls nor identify them: 10 stays ahead of 2, and both controls named
// Second are kept. The line with no value and the one with an empty name drop out, as does the
// line in [Other], which leaves four.
TEST(SkinDescription, ButtonLinesKeepFileOrderAndSectionsIgnoreCase) {
    const std::string text =
        "; a comment\n[screen]\nnormal=a.bmp\nOVER=b.bmp\nDown=c.jpg\n[Other]\n9=Ignored,1,1,5,5\n"
        "[BUTTONPOS]\nzeta=First,1,1,5,5\n10=Second,2,2,5,5\n2=Third,3,3,5,5\nempty=\nbad=,1,1,5,5\n"
        "a=Second,4,4,5,5\n";
    const SkinDescription d = ParseSkinDescription({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    EXPECT_EQ(d.normal, "a.bmp");
    EXPECT_EQ(d.over, "b.bmp");
    EXPECT_EQ(d.down, "c.jpg");
    EXPECT_EQ(d.disable, "");
    EXPECT_EQ(d.mask, "");
    ASSERT_EQ(d.controls.size(), 4u);
    EXPECT_EQ(d.controls[0].name, "First");
    EXPECT_EQ(d.controls[1].name, "Second");
    EXPECT_EQ(d.controls[2].name, "Third");
    EXPECT_EQ(d.controls[3].name, "Second");
    EXPECT_EQ(d.controls[3].x, 4);
}

TEST(SkinDescription, MissingFileGivesNothing) {
    SkinFolder folder;
    EXPECT_FALSE(ReadSkinDescription(folder.file("none.ini")));
    folder.writeText("one.ini", "[BUTTONPOS]\n1=A,1,2,3,4\n");
    const auto d = ReadSkinDescription(folder.file("one.ini"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->controls.size(), 1u);
}

// --- BMP ------------------------------------------------------------------

PackedColour Pattern(int x, int y) { return PackColour(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 7); }

// Pattern gives every pixel its own colour, so a flipped or shifted row shows. Five pixels take 15
// bytes and BMP pads rows to a multiple of four, so a reader that forgot the padding would go
// wrong from the second row.
TEST(BmpReader, TwentyFourBitBottomUpAndTopDown) {
    for (bool topDown : {false, true}) {
        const auto image = DecodeBmp(Bmp24(5, 3, Pattern, topDown));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 5);
        ASSERT_EQ(image->height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(image->pixel(x, y), Pattern(x, y)) << x << "," << y;
    }
}

// A BMP with a palette or packed pixels, written field by field.
std::vector<uint8_t> BmpWith(int w, int h, int bpp, uint32_t compression, const std::vector<uint32_t>& extra,
                             const std::vector<std::vector<uint8_t>>& rows) {
    // 14 bytes of file header plus 40 of info header; fields not written below stay zero.
    std::vector<uint8_t> b(54);
    // Writes the low n bytes of v, low byte first, as BMP stores numbers. It indexes b anew each
    // time, so b may grow between calls.
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(bpp), 2);
    put(30, compression, 4);
    for (uint32_t e : extra) {  // palette entries (0x00RRGGBB) or bit masks
        const size_t at = b.size();
        b.resize(at + 4);
        put(at, e, 4);
    }
    // The pixel offset is known only now: with two palette entries it is 54 + 8 = 62.
    put(10, static_cast<uint32_t>(b.size()), 4);
    // Rounds a row's bits up to whole 32-bit units: 3 pixels of 1 bit give (3 + 31) / 32 = 1 unit,
    // 4 bytes.
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {  // bottom-up
        std::vector<uint8_t> row = *it;
        row.resize(stride, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    put(2, static_cast<uint32_t>(b.size()), 4);
    return b;
}

TEST(BmpReader, PaletteAndPackedDepths) {
    // The palette is written as 0x00RRGGBB, but PackedColour has red in its low byte, so red is
    // expected as 0x0000FF and blue as 0xFF0000.
    const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<PackedColour> firstRow;
    };
    // Within a byte the leftmost pixel has the highest bits: 0b01000000 is indices 0, 1, 0 and
    // 0x12, 0x30 is 1, 2, 3. The 16-bit values are low byte first, so 0x00, 0x7C is 0x7C00, full
    // red in 5-5-5. In the 32-bit pixel the bytes are blue, green, red and one that is ignored.
    const Case cases[] = {
        {"1 bit", BmpWith(3, 1, 1, 0, {red, blue}, {{0b01000000}}), {0x0000FF, 0xFF0000, 0x0000FF}},
        {"4 bit", BmpWith(3, 1, 4, 0, {red, green, blue, white}, {{0x12, 0x30}}),
         {0x00FF00, 0xFF0000, 0xFFFFFF}},
        {"8 bit", BmpWith(2, 1, 8, 0, {red, green, blue}, {{2, 0}}), {0xFF0000, 0x0000FF}},
        // 5-5-5 without masks; 5-6-5 with bit-field masks.
        {"16 bit 555", BmpWith(2, 1, 16, 0, {}, {{0x00, 0x7C, 0x1F, 0x00}}), {0x0000FF, 0xFF0000}},
        {"16 bit 565", BmpWith(2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {{0xE0, 0x07, 0xFF, 0xFF}}),
         {0x00FF00, 0xFFFFFF}},
        {"32 bit", BmpWith(1, 1, 32, 0, {}, {{0x30, 0x20, 0x10, 0xFF}}), {0x302010}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = DecodeBmp(c.file);
        ASSERT_TRUE(image);
        for (size_t x = 0; x < c.firstRow.size(); ++x)
            EXPECT_EQ(image->pixel(static_cast<int>(x), 0), c.firstRow[x]) << x;
    }
}

TEST(BmpReader, DamagedFilesGiveNoImage) {
    std::vector<uint8_t> good = SolidBmp24(4, 4, 0x123456);
    // Proves the base file good, so each failure below comes from its one change.
    ASSERT_TRUE(DecodeBmp(good));
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<uint8_t> zeroWidth = good;
    zeroWidth[18] = 0;
    std::vector<uint8_t> rle = good;
    rle[30] = 1;
    std::vector<uint8_t> notBmp = good;
    notBmp[0] = 'X';
    std::vector<uint8_t> hugeHeight = good;
    // Bytes 22 to 25 become the height 0x7FFFFFFF, which the file's 48 pixel bytes cannot fill.
    hugeHeight[22] = 0xFF;
    hugeHeight[23] = 0xFF;
    hugeHeight[24] = 0xFF;
    hugeHeight[25] = 0x7F;
    for (const auto* bytes : {&truncated, &zeroWidth, &rle, &notBmp, &hugeHeight}) EXPECT_FALSE(DecodeBmp(*bytes));
    EXPECT_FALSE(DecodeBmp({}));
}

TEST(MaskRuns, RunsOfNonTransparentPixelsPerRow) {
    // Row 0: W X X W X (run ending at the right edge); row 1: all white.
    const auto file = Bmp24(5, 2, [](int x, int y) -> PackedColour {
        if (y == 1) return 0xFFFFFF;
        return (x == 0 || x == 3) ? 0xFFFFFF : 0x000000;
    });
    const auto runs = MaskRunsFromBmp(file, 0xFFFFFF);
    ASSERT_TRUE(runs);
    // A run is row, first pixel and the pixel after the last: the two X at 1 and 2 give 1 to 3.
    // The all-white row gives no run.
    const std::vector<MaskRun> expected = {{0, 1, 3}, {0, 4, 5}};
    EXPECT_EQ(runs->runs, expected);
}

TEST(MaskRuns, EightBitComparesPaletteColourAndOtherDepthsGiveNoShape) {
    // Two palette entries both white: index 1 counts as transparent too.
    const auto eight = BmpWith(3, 1, 8, 0, {0xFFFFFF, 0xFFFFFF, 0x000000}, {{0, 1, 2}});
    const auto runs = MaskRunsFromBmp(eight, 0xFFFFFF);
    ASSERT_TRUE(runs);
    // Pixels 0 and 1 have different indices but the same white, so just pixel 2 is left. Comparing
    // indices instead of colours would start the run at 1.
    EXPECT_EQ(runs->runs, (std::vector<MaskRun>{{0, 2, 3}}));
    // 32 bits: the unused byte does not make white opaque.
    const auto thirtyTwo = BmpWith(2, 1, 32, 0, {}, {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF}});
    EXPECT_EQ(MaskRunsFromBmp(thirtyTwo, 0xFFFFFF)->runs, (std::vector<MaskRun>{{0, 1, 2}}));
    // 16 bits 5-6-5: white packs to 0xFFFF.
    const auto sixteen = BmpWith(2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {{0xFF, 0xFF, 0x00, 0xF8}});
    EXPECT_EQ(MaskRunsFromBmp(sixteen, 0xFFFFFF)->runs, (std::vector<MaskRun>{{0, 1, 2}}));
    // DecodeBmp reads 4-bit and 1-bit files as pictures, but as masks they give no result.
    EXPECT_FALSE(MaskRunsFromBmp(BmpWith(3, 1, 4, 0, {0xFFFFFF, 0}, {{0x01, 0x00}}), 0xFFFFFF));
    EXPECT_FALSE(MaskRunsFromBmp(BmpWith(3, 1, 1, 0, {0xFFFFFF, 0}, {{0x40}}), 0xFFFFFF));
}

TEST(MaskRegion, RowsWithTheSameRunsShareOneBand) {
    MaskRuns runs;
    runs.width = 6;
    runs.height = 7;
    runs.runs = {{0, 1, 4}, {1, 1, 4}, {2, 1, 4},              // one band of three rows
                 {3, 0, 2}, {3, 3, 5}, {4, 0, 2}, {4, 3, 5},  // two runs a row, two rows
                 {6, 1, 4}};                                  // after an empty row: a new band
    const QRegion region = RegionFromMaskRuns(runs);
    QRegion pixels;
    // The plain reference: one rectangle a run. An empty xor means that both regions cover the
    // same pixels, however they are cut up.
    for (const MaskRun& run : runs.runs) pixels += QRect(run.left, run.y, run.right - run.left, 1);
    EXPECT_TRUE(region.xored(pixels).isEmpty());
    // One rectangle for rows 0 to 2, two for rows 3 and 4, one for row 6.
    EXPECT_EQ(region.rectCount(), 4);
    EXPECT_TRUE(RegionFromMaskRuns({}).isEmpty());
}

// --- JPEG and the extension rule -------------------------------------------

std::vector<uint8_t> JpegBytes(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(JpegReader, DecodesToRgbAndRejectsDamagedData) {
    const auto bytes = JpegBytes(6, 4, QColor(200, 40, 90));
    const auto image = DecodeJpeg(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(image->height, 4);
    const PackedColour c = image->pixel(3, 2);
    // JPEG is lossy even at quality 100, so the colour may be off by 3 a channel.
    EXPECT_NEAR(RedOf(c), 200, 3);
    EXPECT_NEAR(GreenOf(c), 40, 3);
    EXPECT_NEAR(BlueOf(c), 90, 3);

    EXPECT_FALSE(DecodeJpeg({}));
    EXPECT_FALSE(DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)));
    EXPECT_FALSE(DecodeJpeg(SolidBmp24(2, 2, 0)));
}

// A picture whose every pixel differs from its neighbours, so that a row
// from the wrong place or a wrongly upsampled one shows.
SkinImage Noisy(int w, int h) {
    SkinImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<uint8_t>((x * y) ^ 0x5A);
            p[2] = static_cast<uint8_t>(y * 11 - x);
        }
    return image;
}

// `image` as a JPEG with the luma sampled `h` x `v` times the chroma.
std::vector<uint8_t> EncodeJpeg(const SkinImage& image, int h, int v) {
    // Goes through libjpeg directly, which lets the caller choose the chroma sampling. The calls
    // depend on their order: error handler before create, colour space before the defaults, and
    // sampling after them, since jpeg_set_defaults sets its own factors.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    // Starts as null so that libjpeg allocates the buffer itself; the caller then has to free it.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Component 0 is luma; the chroma components keep the factor 1, so 2 x 1 gives 4:2:2 and 2 x 2
    // gives 4:2:0.
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(image.row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied after jpeg_finish_compress, which writes out the remaining data and sets the final
    // out and size.
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Keeps each row it is given, by row number.
class RecordingSink : public RowSink {
public:
    // Has to come before the first rowBuffer, which sizes its rows by width_.
    bool begin(int width, int height) override {
        width_ = width;
        height_ = height;
        return true;
    }
    // The reader writes into the returned memory afterwards. Elements of a std::map do not move
    // when others are added, so earlier rows stay valid.
    uint8_t* rowBuffer(int y) override {
        auto& row = rows[y];
        row.assign(static_cast<size_t>(width_) * 3, 0);
        return row.data();
    }
    std::map<int, std::vector<uint8_t>> rows;
    int width_ = 0;
    int height_ = 0;
};

// Every band set is compared with a full read of the same bytes rather than with the source
// picture, which JPEG would alter. The height 53 is no multiple of 8 or 16, so the last block row
// is a partial one.
TEST(PictureRows, OnlyTheBandsRowsComeAndEachIsTheRowOfAWholeDecode) {
    const SkinImage source = Noisy(70, 53);
    // Bands run from top up to but not including bottom, so 5 to 9 is rows 5 to 8. No bands at all
    // asks for every row, while one empty band asks for none and still reports the size.
    const std::vector<std::vector<RowBand>> bandSets = {
        {},  // every row
        {{0, 1}},
        {{5, 9}},
        {{15, 17}, {31, 33}},  // across row groups of the upsampler
        {{17, 18}, {40, 53}},
        {{52, 60}},            // past the last row
        {{0, 0}},              // none: the size only
    };
    struct Format {
        const char* name;
        std::vector<uint8_t> bytes;
        bool (*read)(std::span<const uint8_t>, std::span<const RowBand>, RowSink&);
    };
    const Format formats[] = {
        {"jpeg 4:4:4", EncodeJpeg(source, 1, 1), DecodeJpegRows},
        {"jpeg 4:2:2", EncodeJpeg(source, 2, 1), DecodeJpegRows},
        {"jpeg 4:2:0", EncodeJpeg(source, 2, 2), DecodeJpegRows},
        {"jpeg 4:4:0", EncodeJpeg(source, 1, 2), DecodeJpegRows},
        {"bmp", Bmp24(70, 53, [&](int x, int y) { return source.pixel(x, y); }), DecodeBmpRows},
    };
    for (const Format& format : formats) {
        RecordingSink whole;
        ASSERT_TRUE(format.read(format.bytes, {}, whole)) << format.name;
        ASSERT_EQ(whole.rows.size(), 53u) << format.name;
        for (const auto& bands : bandSets) {
            RecordingSink sink;
            ASSERT_TRUE(format.read(format.bytes, bands, sink)) << format.name;
            EXPECT_EQ(sink.width_, 70);
            EXPECT_EQ(sink.height_, 53);
            std::set<int> wanted;
            // Clamped to the picture: the band 52 to 60 wants row 52 alone.
            for (const RowBand& band : bands)
                for (int y = band.top; y < std::min(band.bottom, 53); ++y) wanted.insert(y);
            if (bands.empty())
                for (int y = 0; y < 53; ++y) wanted.insert(y);
            std::set<int> given;
            for (const auto& [y, row] : sink.rows) {
                given.insert(y);
                EXPECT_EQ(row, whole.rows[y]) << format.name << " row " << y;
            }
            EXPECT_EQ(given, wanted) << format.name;
        }
    }
    // A damaged file still fails when only some rows are asked for.
    const auto jpeg = EncodeJpeg(source, 2, 2);
    RecordingSink sink;
    const RowBand late[] = {{40, 50}};
    EXPECT_FALSE(DecodeJpegRows(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20), late, sink));
}

// The decision rests on the end of the name alone, and the contents are not consulted to correct
// it: a valid JPEG named upper.JPG fails.
TEST(ImageFile, ExtensionPicksTheReaderExactlyInLowerCase) {
    EXPECT_TRUE(IsJpegFileName("a.jpg"));
    EXPECT_TRUE(IsJpegFileName("a.b.jpeg"));
    EXPECT_FALSE(IsJpegFileName("a.JPG"));
    EXPECT_FALSE(IsJpegFileName("a.jpg.bmp"));
    EXPECT_FALSE(IsJpegFileName("jpg"));

    SkinFolder folder;
    const auto jpeg = JpegBytes(4, 4, Qt::green);
    folder.write("lower.jpg", jpeg);
    folder.write("upper.JPG", jpeg);
    folder.write("bitmap.jpg", SolidBmp24(2, 2, 0x112233));
    folder.write("real.bmp", SolidBmp24(2, 2, 0x112233));
    EXPECT_TRUE(LoadSkinImage(folder.file("lower.jpg")));
    EXPECT_FALSE(LoadSkinImage(folder.file("upper.JPG")));   // handed to the BMP reader
    EXPECT_FALSE(LoadSkinImage(folder.file("bitmap.jpg")));  // content does not match the name
    EXPECT_TRUE(LoadSkinImage(folder.file("real.bmp")));
    EXPECT_FALSE(LoadSkinImage(folder.file("missing.bmp")));
    EXPECT_FALSE(LoadSkinImage(folder.path().toStdString()));  // a folder is no image
}

TEST(ImageFile, BackslashesInDescriptionNamesAreFolders) {
    // On Linux a backslash is an ordinary character in a file name, so without the conversion this
    // would name one file in /skins instead of a.bmp in its folder sub.
    EXPECT_EQ(SkinFilePath("/skins", "sub\\a.bmp"), std::filesystem::path("/skins/sub/a.bmp"));
}

}  // namespace
}  // namespace varkel
