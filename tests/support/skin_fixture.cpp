/*
 * Builds 24-bit BMP files in memory, writes them with a text description into a temporary folder,
 * and feeds pointer events to a page. The solid-skin writer combines the BMP builder with the
 * folder's two write methods, and the pixel reader looks at what the page has drawn in its back
 * buffer.
 */
#include "support/skin_fixture.h"

#include "skin/skin_pixels.h"

#include <QFile>

namespace varkel::test {
namespace {
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> Bmp24(int w, int h, const std::function<PackedColour(int, int)>& pixel, bool topDown) {
    // Rows are padded to a multiple of four bytes: w = 3 gives 9 bytes of colour and a stride of
    // 12.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> b(54 + stride * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    // Pixels start after the 14-byte file header and the 40-byte info header.
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(w));
    // A negative height marks a file whose first row is the top one.
    Put32(b, 22, static_cast<uint32_t>(topDown ? -h : h));
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    for (int y = 0; y < h; ++y) {
        // Bottom-up files hold the last picture row first: with h = 4, y = 0 goes to file row 3.
        const int fileRow = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            const PackedColour c = pixel(x, y);
            uint8_t* p = b.data() + 54 + fileRow * stride + 3 * x;
            p[0] = BlueOf(c);
            p[1] = GreenOf(c);
            p[2] = RedOf(c);
        }
    }
    return b;
}

std::vector<uint8_t> SolidBmp24(int w, int h, PackedColour colour) {
    return Bmp24(w, h, [colour](int, int) { return colour; });
}

SkinFolder::SkinFolder() = default;

std::string SkinFolder::file(const std::string& name) const { return (path() + "/").toStdString() + name; }

void SkinFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    QFile f(QString::fromStdString(file(name)));
    if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void SkinFolder::writeText(const std::string& name, const std::string& text) const {
    write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

void WriteSolidSkin(const SkinFolder& folder, const std::string& description, int w, int h,
                    const std::vector<std::string>& lines, bool withDisable) {
    folder.write("normal.bmp", SolidBmp24(w, h, kNormalColour));
    folder.write("over.bmp", SolidBmp24(w, h, kOverColour));
    folder.write("down.bmp", SolidBmp24(w, h, kDownColour));
    // Written even without `withDisable`, which governs only the description's key.
    folder.write("disable.bmp", SolidBmp24(w, h, kDisableColour));
    std::string text = "[SCREEN]\nNormal=normal.bmp\nOver=over.bmp\nDown=down.bmp\n";
    if (withDisable) text += "Disable=disable.bmp\n";
    text += "[BUTTONPOS]\n";
    int key = 1;
    for (const std::string& line : lines) text += std::to_string(key++) + "=" + line + "\n";
    folder.writeText(description, text);
}

PackedColour PixelOf(const SkinPage& page, int x, int y) { return PackedPixel(page.backBuffer(), x, y); }

void Click(SkinPage& page, FakePointer& pointer, int x, int y) {
    // The state changes before the event, so a page that asks the pointer state during the event
    // gets the matching answer.
    pointer.down = true;
    page.MouseEvent(x, y, true, pointer.front);
    pointer.down = false;
    page.MouseEvent(x, y, false, pointer.front);
}

}  // namespace varkel::test
