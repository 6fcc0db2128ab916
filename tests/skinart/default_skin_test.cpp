// The default skin as the build draws it into the program folder: every page
// the windows open loads, carries every control the windows address, and
// its pictures work with the engine (state images, masks, colour cells,
// thumbs, tray icons).
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <set>

#include "keys/key_table.h"
#include "skin/image_file.h"
#include "skin/skin_page.h"
#include "skin_generator/skin_names.h"
#include "support/qt_app.h"

namespace varkel {
namespace skinart {
// GoogleTest finds this through the namespace of the argument, so it has to stand beside PageNames
// in skinart. Failure messages then show the page's file instead of raw bytes.
void PrintTo(const PageNames& page, std::ostream* out) { *out << page.file; }
}  // namespace skinart
namespace {

using skinart::DefaultSkinPages;
using skinart::PageNames;

// VARKEL_PROGRAM_DIR must be set in the environment of the test run. The slash is added because
// file names are appended directly.
QString ProgramFolder() { return QString::fromLocal8Bit(std::getenv("VARKEL_PROGRAM_DIR")) + QLatin1Char('/'); }
QString SkinFolder() { return ProgramFolder() + QStringLiteral("skins/"); }

class DefaultSkin : public ::testing::Test {
protected:
    // This runs before the first fixture is constructed, and so before its owner_ widget, which
    // needs the application object.
    static void SetUpTestSuite() {
        varkel::testing::WidgetApp();
    }

    // The result can be null, so each test asserts it before use. The page is a local of the test
    // body and goes before owner_, its parent, does.
    std::unique_ptr<SkinPage> Open(const std::string& file) {
        auto page = SkinPage::CreateSkinPage(SkinFolder(), QString::fromStdString(file), &owner_, {}, 0, 0);
        return page;
    }

    // A picture that fails to load comes back as a default SkinImage. Callers compare its size
    // with the control's before reading pixels, which turns a missing file into a failed check.
    static SkinImage Image(const std::string& file) {
        auto image = LoadSkinImage(SkinFolder().toStdString() + file);
        return image ? *image : SkinImage{};
    }

    QWidget owner_;
};

// Every channel must be at or below the threshold: with 10, the colour (10, 10, 10) is dark and
// (11, 0, 0) is not. As the channels are treated alike, the order of red and blue does not matter.
bool Dark(PackedColour c, int threshold) {
    return RedOf(c) <= threshold && GreenOf(c) <= threshold && BlueOf(c) <= threshold;
}
bool NearWhite(PackedColour c) { return RedOf(c) >= 230 && GreenOf(c) >= 230 && BlueOf(c) >= 230; }

// Mean difference of two images over a rectangle, per channel.
double MeanDifference(const QImage& a, const QImage& b, const SkinRect& r) {
    // The rectangle's right and bottom are exclusive, and it must lie inside both images, since
    // QImage::pixel has no valid answer outside.
    double sum = 0;
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            // Each pixel counts as three channels, so a single pixel that differs by 30 in red
            // alone gives 30 / 3 = 10.
            count += 3;
        }
    // An empty rectangle has no pixels to compare and counts as no difference, which also avoids
    // dividing by zero.
    return count ? sum / count : 0;
}

TEST_F(DefaultSkin, MainPageCarriesEveryControlOfTheMainWindow) {
    // Written out here rather than taken from the generator's tables.
    const char* names[] = {
        "Performance Page", "Backlight Page", "Assignment Page", "Performance Page Ext", "Backlight Page Ext",
        "Assignment Page Ext", "Profile1", "Profile2", "Profile3", "Profile4", "Profile5", "Create", "Load",
        "Save", "Edit", "Min", "Exit", "Ok", "Apply", "Cancel", "Help", "Web1", "Page Pos", "Language",
        "Default Setting", "Reload", "Keyboard Pos", "Profile 1 name", "Profile 2 name", "Profile 3 name",
        "Profile 4 name", "Profile 5 name", "Version", "Firmware Version"};
    auto main = Open("skin_config.ini");
    ASSERT_TRUE(main);
    for (const char* name : names) EXPECT_NE(main->FindSkinControl(name), nullptr) << name;
    // "Reset" does nothing: no button offers it.
    EXPECT_EQ(main->FindSkinControl("Reset"), nullptr);

    // The content pages and the keyboard fit the places the main page keeps for them.
    const SkinControl* pagePos = main->FindSkinControl("Page Pos");
    const SkinControl* keyboardPos = main->FindSkinControl("Keyboard Pos");
    ASSERT_TRUE(pagePos && keyboardPos);
    for (const char* file : {"skin_performance.ini", "skin_backlight.ini", "skin_assignment.ini"}) {
        auto page = Open(file);
        ASSERT_TRUE(page) << file;
        EXPECT_EQ(page->normalImage().width(), pagePos->lookRect.width()) << file;
        EXPECT_EQ(page->normalImage().height(), pagePos->lookRect.height()) << file;
    }
    auto keyboard = Open("skin_keyboard.ini");
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->normalImage().width(), keyboardPos->lookRect.width());
    EXPECT_EQ(keyboard->normalImage().height(), keyboardPos->lookRect.height());
}

TEST_F(DefaultSkin, EveryKeyIsItsOwnControlTintedOnlyOnItsCap) {
    auto page = Open("skin_keyboard.ini");
    ASSERT_TRUE(page);
    const QImage& mask = page->maskImage();
    ASSERT_FALSE(mask.isNull());
    // Holds the rectangles of the keys checked so far; comparing each key with the earlier ones
    // covers every pair once.
    std::vector<SkinRect> keys;
    for (int i = 0; i < kKeyCount; ++i) {
        const SkinControl* key = page->FindSkinControl(keyName(i));
        ASSERT_NE(key, nullptr) << keyName(i);
        const SkinRect& r = key->lookRect;
        // The centre stands for the cap and the top left pixel, checked below, for the edge around
        // it. A key needs both, dark inside and not dark at its corner.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Tint areas blend the key colour where the mask is near black.
        EXPECT_TRUE(Dark(mask.pixel(cx, cy) & 0xFFFFFF, 10)) << keyName(i);
        // QRgb carries alpha in its top byte, 0xFF for an opaque pixel, so it is masked off. Red
        // and blue sit the other way round than in PackedColour, which Dark does not notice.
        EXPECT_FALSE(Dark(mask.pixel(r.left, r.top) & 0xFFFFFF, 10)) << keyName(i) << ": edge is tinted";
        for (const SkinRect& other : keys)
            EXPECT_TRUE(Intersected(r, other).isEmpty()) << keyName(i) << " overlaps another key";
        keys.push_back(r);
    }
}

// Runs each TEST_P below once for every entry of DefaultSkinPages, with the fixture's owner widget
// and loading helpers.
class EveryPage : public DefaultSkin, public ::testing::WithParamInterface<PageNames> {};

TEST_P(EveryPage, LoadsWithEveryControlAndAllFourLooks) {
    const PageNames& expected = GetParam();
    auto page = Open(expected.file);
    ASSERT_TRUE(page) << expected.file << " is missing";
    const QImage& normal = page->normalImage();
    ASSERT_FALSE(normal.isNull());
    // The other looks and the mask must match the normal picture in size, because one control
    // rectangle addresses the same place in all of them.
    for (const QImage* look : {&page->overImage(), &page->downImage(), &page->disableImage(), &page->maskImage()}) {
        ASSERT_FALSE(look->isNull());
        EXPECT_EQ(look->size(), normal.size());
    }
    for (const std::string& name : expected.names) EXPECT_NE(page->FindSkinControl(name), nullptr) << name;

    std::set<std::string> seen;
    const SkinRect bounds{0, 0, normal.width(), normal.height()};
    for (const auto& control : page->controls()) {
        // insert reports false in second when the name is already there.
        EXPECT_TRUE(seen.insert(control->name).second) << "duplicate " << control->name;
        // Slider extents are offsets from the thumb, not places on the page.
        if (control->name.ends_with("Ext Rect")) continue;
        // Cutting a rectangle to the page leaves it unchanged just when it lies wholly inside. One
        // that sticks out by a pixel on the right comes back a pixel narrower and fails.
        EXPECT_EQ(Intersected(control->lookRect, bounds), control->lookRect) << control->name << " leaves the page";
    }

    // Windows are shaped by the mask: white corners, solid inside. The
    // shape is read only from BMPs of 8, 16, 24 or 32 bits per pixel.
    QFile maskFile(page->maskPath());
    ASSERT_TRUE(maskFile.open(QIODevice::ReadOnly));
    // In a BMP the 14-byte file header is followed by the info header, whose bit count takes bytes
    // 28 and 29, so 30 bytes are enough.
    const QByteArray header = maskFile.read(30);
    ASSERT_EQ(header.size(), 30);
    EXPECT_TRUE(header.startsWith("BM"));
    // The count is stored low byte first: 24 and 0 give 24. The casts keep a byte above 127 from
    // turning negative where char is signed.
    const int bitsPerPixel = static_cast<uint8_t>(header[28]) | static_cast<uint8_t>(header[29]) << 8;
    EXPECT_TRUE(bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32) << bitsPerPixel;
    const QImage& mask = page->maskImage();
    // The alpha byte is dropped so that opaque white compares equal to 0xFFFFFF.
    EXPECT_EQ(mask.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(mask.pixel(mask.width() - 1, mask.height() - 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(mask.pixel(mask.width() / 2, mask.height() / 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_P(EveryPage, LabelsLookTheSameInEveryState) {
    // The program draws label texts over the artwork and disables many
    // labels; a label that changed with the state would flicker.
    auto page = Open(GetParam().file);
    ASSERT_TRUE(page);
    // The backlight page exchanges the pictures under its colour cells; the
    // labels there are checked on those pictures.
    const SkinControl* exchanged = page->FindSkinControl("Color Change");
    for (const auto& control : page->controls()) {
        const std::string& n = control->name;
        // Skips controls that lie wholly inside the exchanged area, the area itself included; one
        // that only touches it is still checked.
        if (exchanged && Intersected(control->lookRect, exchanged->lookRect) == control->lookRect) continue;
        // Labels are known by their names alone, so a label named in another pattern is not
        // checked until it is added here.
        const bool label = n.ends_with(" Caption") || n.ends_with("Version") || n.ends_with(" name") ||
                           n.starts_with("MacroLabel") || n == "Caption Title" || n.starts_with("Caption Message") ||
                           n == "Single Key Hint";
        // "Profile name" ends in " name" like the numbered profile labels and would be taken for
        // one of them, so it is left out by its full name.
        if (!label || n == "Profile name") continue;
        for (const QImage* look : {&page->overImage(), &page->downImage(), &page->disableImage()})
            EXPECT_LT(MeanDifference(page->normalImage(), *look, control->lookRect), 2.0) << n;
    }
}

TEST_P(EveryPage, FitsA1280By720ScreenWithEveryControlInside) {
    // A 1280x720 screen less a 32-pixel panel: every window, with all its
    // controls, can be seen and reached whole.
    auto page = Open(GetParam().file);
    ASSERT_TRUE(page);
    const QSize size = page->normalImage().size();
    EXPECT_LE(size.width(), 1280);
    // 720 - 32 leaves 688 rows.
    EXPECT_LE(size.height(), 720 - 32);
    const SkinRect inside{0, 0, size.width(), size.height()};
    for (const auto& control : page->controls()) {
        const SkinRect& r = control->lookRect;
        // Rectangles without a positive width and height cover no place on the page that could be
        // checked.
        if (r.width() <= 0 || r.height() <= 0) continue;  // extents given relative to a thumb
        if (control->name.ends_with("Ext Rect")) continue;
        EXPECT_EQ(Intersected(r, inside), r) << control->name;
    }
}

INSTANTIATE_TEST_SUITE_P(DefaultSkinPages, EveryPage, ::testing::ValuesIn(DefaultSkinPages()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "skin_config.ini" becomes "skin_config_ini". File names
                             // that differ only in other characters would collide.
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(DefaultSkin, SlidersGetAThumbAndKeepTheirLitAreaInTheTrackRows) {
    // The ranges and directions are written out here for each slider, with the control it belongs
    // to and the control that gives its lit extent.
    const struct {
        const char* file;
        const char* slider;
        const char* extent;
        int min, max;
        bool reversed;
    } sliders[] = {{"skin_performance.ini", "Repeat Delay", "Repeat Delay Ext Rect", 0, 3, true},
                   {"skin_performance.ini", "Repeat Speed", "Repeat Speed Ext Rect", 0, 31, false},
                   {"skin_backlight.ini", "Brightness", "Brightness Ext Rect", 1, 4, false},
                   {"skin_backlight.ini", "Speed", "Speed Ext Rect", 0, 3, true}};
    for (const auto& s : sliders) {
        for (bool thumbSide : {false, true}) {
            // MakeSlider changes the page, so each combination starts from a freshly loaded one.
            auto page = Open(s.file);
            ASSERT_TRUE(page);
            page->MakeSlider(s.slider, s.extent, s.min, s.max, s.min, s.reversed, thumbSide);
            const SliderControl* slider = page->FindControl<SliderControl>(s.slider);
            ASSERT_NE(slider, nullptr);
            // Copied before the slider is moved, so both values are measured against the same
            // track.
            const SkinRect track = slider->trackArea.rect;
            ASSERT_FALSE(slider->extentRect.isEmpty()) << s.extent;
            // At the two ends of the range the thumb is at its furthest, which is where the lit
            // area would first run out of the track.
            for (int value : {s.min, s.max}) {
                page->SetSliderValue(s.slider, value);
                // Must be read after SetSliderValue, which moves the thumb.
                const SkinRect thumb = slider->thumbArea.rect;
                ASSERT_FALSE(thumb.isEmpty()) << s.slider;
                // The lit area is redrawn from the track on every move: it
                // must stay in the track's rows and near its ends.
                const SkinRect& e = slider->extentRect;
                // The extent is given relative to the thumb's top left corner. With a thumb at
                // (100, 50), an extent of {-4, 2, 6, 8} lights {96, 52, 106, 58}.
                const SkinRect lit{thumb.left + e.left, thumb.top + e.top, thumb.left + e.right, thumb.top + e.bottom};
                EXPECT_GE(lit.top, track.top) << s.slider;
                EXPECT_LE(lit.bottom, track.bottom) << s.slider;
                // Sideways the lit area may pass the track's ends by up to 8 pixels; for a track
                // from 60 to 260 that allows 52 to 268. Above and below there is no such margin.
                EXPECT_GE(lit.left, track.left - 8) << s.slider;
                EXPECT_LE(lit.right, track.right + 8) << s.slider;
            }
        }
    }
}

TEST_F(DefaultSkin, ThumbsAreSeeThroughAtTheirEdgesOnly) {
    auto page = Open("skin_message.ini");
    ASSERT_TRUE(page);
    for (int i = 0; i < 8; ++i) {
        const QImage& thumb = page->thumbImage(i);
        ASSERT_FALSE(thumb.isNull()) << i;
        // Pixels in the key colour, full red and blue without green, are the see-through ones, so
        // the centre of the thumb must have another colour.
        EXPECT_EQ(page->thumbKey(i), PackColour(255, 0, 255)) << i;
        const QRgb centre = thumb.pixel(thumb.width() / 2, thumb.height() / 2);
        // The channels are repacked because QRgb and PackedColour order them differently.
        EXPECT_NE(PackColour(qRed(centre), qGreen(centre), qBlue(centre)), page->thumbKey(i)) << i;
    }
}

TEST_F(DefaultSkin, ColourCellPicturesTakeTheColourOnlyInsideTheCells) {
    auto page = Open("skin_backlight.ini");
    ASSERT_TRUE(page);
    const SkinControl* area = page->FindSkinControl("Color Change");
    ASSERT_NE(area, nullptr);
    // The pictures cover just this area, so its top left corner is their origin.
    const SkinRect& r = area->lookRect;
    const struct {
        const char* prefix;
        // The two-colour set has no picture for the disabled state.
        std::vector<const char*> suffixes;
        std::vector<const char*> cells;
    } sets[] = {{"Backlight_color_",
                 {"normal", "over", "down", "disable"},
                 {"Basic Color1", "Basic Color2", "Basic Color3", "Basic Color4", "Basic Color5", "Basic Color6",
                  "Basic Color7"}},
                {"Backlight_1_color1_", {"normal", "over", "down"}, {"Basic Color A1", "Basic Color A2"}}};
    for (const auto& set : sets) {
        for (const char* suffix : set.suffixes) {
            const std::string file = std::string(set.prefix) + suffix + ".bmp";
            const SkinImage image = Image(file);
            // Stops the test here if the picture is missing or of another size; the pixel reads
            // below rely on these dimensions.
            ASSERT_EQ(image.width, r.width()) << file;
            ASSERT_EQ(image.height, r.height()) << file;
            for (const char* cellName : set.cells) {
                const SkinControl* cell = page->FindSkinControl(cellName);
                ASSERT_NE(cell, nullptr);
                const SkinRect& c = cell->lookRect;
                // Cells are placed in page coordinates, so the area's corner is subtracted: with
                // the area at 200 and a cell from 210 to 230, the centre is column 220 - 200 = 20.
                const int cx = (c.left + c.right) / 2 - r.left, cy = (c.top + c.bottom) / 2 - r.top;
                // The cell must be near white for the colour to take, while the five leftmost
                // pixels of its middle row, which belong to the frame, must not be.
                EXPECT_TRUE(NearWhite(image.pixel(cx, cy))) << file << " " << cellName;
                // The frame stays below the recolouring threshold.
                for (int x = c.left - r.left; x < c.left - r.left + 5; ++x)
                    EXPECT_FALSE(NearWhite(image.pixel(x, cy))) << file << " " << cellName;
            }
        }
    }
    // The two colour labels sit on the two-colour pictures, which must not
    // change under them with the state.
    const SkinImage normal = Image("Backlight_1_color1_normal.bmp");
    // These labels lie over the exchanged pictures, where the general label test does not look.
    // Here the match must be exact, and the first differing pixel ends the test.
    for (const char* look : {"over", "down"}) {
        const SkinImage other = Image(std::string("Backlight_1_color1_") + look + ".bmp");
        for (const char* label : {"Basic Color A1 Caption", "Basic Color A2 Caption"}) {
            const SkinControl* c = page->FindSkinControl(label);
            ASSERT_NE(c, nullptr);
            for (int y = c->lookRect.top; y < c->lookRect.bottom; ++y)
                for (int x = c->lookRect.left; x < c->lookRect.right; ++x)
                    ASSERT_EQ(normal.pixel(x - r.left, y - r.top), other.pixel(x - r.left, y - r.top)) << label;
        }
    }
}

TEST_F(DefaultSkin, RecordButtonPicturesFitTheRecordButton) {
    auto page = Open("skin_macro_manager.ini");
    ASSERT_TRUE(page);
    const SkinControl* button = page->FindSkinControl("BUTTON_Start_Record");
    ASSERT_NE(button, nullptr);
    // Two states with three looks each make six pictures, all shown on the one button, so each
    // must have exactly its size.
    for (const char* state : {"start_record_", "stop_record_"})
        for (const char* look : {"normal", "over", "down"}) {
            const std::string file = std::string(state) + look + ".jpg";
            const SkinImage image = Image(file);
            EXPECT_EQ(image.width, button->lookRect.width()) << file;
            EXPECT_EQ(image.height, button->lookRect.height()) << file;
        }
}

TEST_F(DefaultSkin, TrayIconsDecodeAndTellPluggedFromUnplugged) {
    // There is room for two icons and the index is not checked, so TrayIconFiles must not list
    // more than two.
    QImage icons[2];
    int index = 0;
    for (const std::string& file : skinart::TrayIconFiles()) {
        // The icons lie in the program folder itself, not in the skin folder below it.
        QImageReader reader(ProgramFolder() + QString::fromStdString(file));
        // An icon file can hold several sizes; read() then decodes the first, which must be at
        // least 32 pixels wide.
        EXPECT_GE(reader.imageCount(), 2) << file;
        icons[index] = reader.read();
        ASSERT_FALSE(icons[index].isNull()) << file << ": " << reader.errorString().toStdString();
        EXPECT_GE(icons[index].width(), 32);
        ++index;
    }
    // QImage compares contents, so identical artwork under two file names fails here.
    EXPECT_NE(icons[0], icons[1]);
}

}  // namespace
}  // namespace varkel
