// Tiny skins written by the tests themselves: 24-bit BMP files in a
// temporary folder, short descriptions, and a pointer state the tests drive.
#pragma once

#include "skin/skin_image.h"
#include "skin/skin_page.h"

#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varkel::test {

// The bytes of a 24-bit BMP; `pixel` gives 0x00BBGGRR per (x, y).
std::vector<uint8_t> Bmp24(int w, int h, const std::function<PackedColour(int, int)>& pixel, bool topDown = false);
std::vector<uint8_t> SolidBmp24(int w, int h, PackedColour colour);

class SkinFolder {
public:
    SkinFolder();
    QString path() const { return dir_.path(); }
    std::string file(const std::string& name) const;
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void writeText(const std::string& name, const std::string& text) const;

private:
    QTemporaryDir dir_;
};

// What the page reads from the devices, set by the test.
struct FakePointer {
    bool down = false;
    bool ctrl = false;
    bool front = true;
    bool canPlaceWindows = true;

    SkinPointerState state() {
        SkinPointerState s;
        s.leftButtonDown = [this] { return down; };
        s.ctrlDown = [this] { return ctrl; };
        s.ownerInFront = [this](const QWidget*) { return front; };
        s.canPlaceWindows = [this] { return canPlaceWindows; };
        return s;
    }
};

// Page looks used by most tests: each state image is one solid colour.
constexpr PackedColour kNormalColour = 0x102030;
constexpr PackedColour kOverColour = 0x405060;
constexpr PackedColour kDownColour = 0x708090;
constexpr PackedColour kDisableColour = 0xA0B0C0;

// Writes the four solid looks (w x h) and a description with the given
// "BUTTONPOS" lines ("name,x,y,w,h..."); `withDisable` false leaves the key out.
void WriteSolidSkin(const SkinFolder& folder, const std::string& description, int w, int h,
                    const std::vector<std::string>& lines, bool withDisable = true);

// The back-buffer pixel as 0x00BBGGRR.
PackedColour PixelOf(const SkinPage& page, int x, int y);

// Press and release (or move) through the mouse routine with the pointer's
// button state.
void Click(SkinPage& page, FakePointer& pointer, int x, int y);

}  // namespace varkel::test
