/*
 * Decodes uncompressed BMP files, either into rows of R, G, B bytes for a sink or into runs of the
 * pixels that differ from a transparent colour. ReadLayout checks the headers, the palette and the
 * extent of the pixel data against the file's size once and returns a BmpLayout. The row loops
 * then index the file without further checks, so they depend on that layout and must be given the
 * same file. The mask path compares raw pixel values and skips the conversion to RGB.
 */
#include "skin/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace varkel {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Reads the low byte first, at any alignment. The caller must have checked that both bytes lie
// inside the file.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    // Each byte is widened before its shift, since a promoted int shifted by 24 could reach the
    // sign bit.
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// One colour channel described by a bit mask of a 16- or 32-bit pixel.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Mask 0x03E0 gives shift 5 and 5 bits. A zero mask keeps both at 0, because countr_zero would
    // return 32 for it, which is no valid shift for a 32-bit value.
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    uint8_t expand(uint32_t value) const {
        if (bits == 0) return 0;
        const uint64_t v = (value & mask) >> shift;
        // Scales the full range of the channel to 0 to 255 with rounding: in five bits, 16 becomes
        // (16 * 255 + 15) / 31 = 132 and 31 becomes 255. The arithmetic has 64 bits because a wide
        // mask would overflow 32.
        const uint64_t max = (uint64_t{1} << bits) - 1;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
    // An 8-bit channel value in this channel's bits (high bits kept).
    uint32_t pack(uint8_t value) const {
        if (bits == 0) return 0;
        // For mask 0x03E0, 200 is cut to 200 >> 3 = 25 and moved to 25 << 5 = 0x320.
        const uint32_t v = bits >= 8 ? static_cast<uint32_t>(value) << (bits - 8)
                                     : static_cast<uint32_t>(value) >> (8 - bits);
        return (v << shift) & mask;
    }
};

// What the headers say, checked against the file's size.
struct BmpLayout {
    int width = 0;
    int height = 0;  // always positive here
    bool topDown = false;
    int bitCount = 0;
    size_t pixelOffset = 0;
    size_t stride = 0;
    Channel red, green, blue;
    std::vector<std::array<uint8_t, 3>> palette;  // R, G, B

    size_t rowOffset(int y) const {  // y counted from the top
        // Rows are normally stored from the bottom up: in an image of 10 rows, y 0 is row 9 of the
        // file.
        const int fileRow = topDown ? y : height - 1 - y;
        return pixelOffset + static_cast<size_t>(fileRow) * stride;
    }
};

std::optional<BmpLayout> ReadLayout(std::span<const uint8_t> f) {
    // 26 bytes are the 14 of the file header and the 12 of the smallest info header, so the reads
    // of the core header branch stay inside.
    if (f.size() < 26 || f[0] != 'B' || f[1] != 'M') return std::nullopt;
    BmpLayout l;
    const uint32_t offBits = U32(f, 10);
    const uint32_t headerSize = U32(f, 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
    size_t paletteEntrySize = 4;
    if (headerSize == 12) {  // OS/2 core header
        width = U16(f, 18);
        height = static_cast<int16_t>(U16(f, 20));
        l.bitCount = U16(f, 24);
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        // A header of 40 bytes or more reaches at least to offset 54, which covers the fields read
        // below, the last of which ends at 50.
        if (f.size() < 14 + size_t{headerSize}) return std::nullopt;
        width = static_cast<int32_t>(U32(f, 18));
        height = static_cast<int32_t>(U32(f, 22));
        l.bitCount = U16(f, 28);
        compression = U32(f, 30);
        colorsUsed = U32(f, 46);
    } else {
        return std::nullopt;
    }
    l.topDown = height < 0;
    // Held in 64 bits, so that even the lowest 32-bit height can be negated and the product of the
    // sides below cannot overflow.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels)
        return std::nullopt;
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);

    const int bpp = l.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
    size_t paletteAt = 14 + size_t{headerSize};
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bpp != 16 && bpp != 32) return std::nullopt;
        // Offset 54 serves both forms: the masks come right after a 40-byte header or lie at the
        // same place inside a longer one.
        size_t masksAt = 14 + 40;
        if (headerSize == 40) {  // the masks follow the header
            paletteAt += compression == kBiAlphaBitfields ? 16 : 12;
        }
        if (f.size() < masksAt + 12) return std::nullopt;
        l.red = Channel(U32(f, masksAt));
        l.green = Channel(U32(f, masksAt + 4));
        l.blue = Channel(U32(f, masksAt + 8));
    } else if (compression == kBiRgb) {
        // Without masks in the file, 16-bit pixels have five bits a channel and an unused top bit.
        // The channels stay empty for 24 bits and for palette images, which are decoded without
        // them.
        if (bpp == 16) {
            l.red = Channel(0x7C00);
            l.green = Channel(0x03E0);
            l.blue = Channel(0x001F);
        } else if (bpp == 32) {
            l.red = Channel(0x00FF0000);
            l.green = Channel(0x0000FF00);
            l.blue = Channel(0x000000FF);
        }
    } else {
        return std::nullopt;  // run-length and embedded formats are not skin images
    }

    if (bpp <= 8) {
        const size_t maxEntries = size_t{1} << bpp;
        // Zero means a full palette, and larger counts are cut to what the pixel size can address.
        // With the palette at 54, four bytes an entry and pixels at 118, at most 16 entries
        // remain. When the pixels do not begin after the palette's place, there are none.
        size_t entries = colorsUsed == 0 || colorsUsed > maxEntries ? maxEntries : colorsUsed;
        // A short palette ends where the pixels begin.
        if (offBits > paletteAt) entries = std::min(entries, (offBits - paletteAt) / paletteEntrySize);
        else entries = 0;
        if (paletteAt + entries * paletteEntrySize > f.size()) return std::nullopt;
        l.palette.resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            const size_t at = paletteAt + i * paletteEntrySize;
            // The file stores blue, green, red; the fourth byte of a longer entry is skipped.
            l.palette[i] = {f[at + 2], f[at + 1], f[at]};
        }
    }

    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    l.stride = ((static_cast<size_t>(l.width) * bpp + 31) / 32) * 4;
    l.pixelOffset = offBits;
    // Dividing the remaining bytes by the stride avoids a product that could overflow. The offset
    // is tested first because the subtraction would wrap, and the stride is at least 4 here.
    if (l.pixelOffset > f.size() || (f.size() - l.pixelOffset) / l.stride < static_cast<size_t>(l.height))
        return std::nullopt;
    return l;
}

// Raw pixel value x of a row: palette index, 16- or 32-bit word, or
// 0x00RRGGBB for 24 bits.
uint32_t RawPixel(const BmpLayout& l, const uint8_t* row, int x) {
    // The leftmost pixel sits in the highest bits of a byte. With 1 bit a pixel, x 10 is in byte
    // 1, shifted by 5; with 4 bits, x 3 is the low half of byte 1.
    switch (l.bitCount) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        case 8: return row[x];
        case 16: return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
        case 24: {
            const uint8_t* p = row + 3 * x;
            return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        }
        // Only 32 bits are left here, since ReadLayout refuses other sizes.
        default: {
            const uint8_t* p = row + 4 * x;
            return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        }
    }
}

std::array<uint8_t, 3> PaletteColour(const BmpLayout& l, uint32_t index) {
    // A pixel may name an entry beyond a short palette; it is shown as black.
    return index < l.palette.size() ? l.palette[index] : std::array<uint8_t, 3>{0, 0, 0};
}

void DecodeBmpRow(const BmpLayout& l, const uint8_t* src, uint8_t* dst) {
    // The channel masks are empty for 24 bits and expand() would return 0, so the bytes are
    // reordered directly from B, G, R.
    if (l.bitCount == 24) {
        for (int x = 0; x < l.width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
        return;
    }
    for (int x = 0; x < l.width; ++x) {
        const uint32_t v = RawPixel(l, src, x);
        uint8_t* p = dst + 3 * x;
        if (l.bitCount <= 8) {
            const auto c = PaletteColour(l, v);
            std::memcpy(p, c.data(), 3);
        } else {
            p[0] = l.red.expand(v);
            p[1] = l.green.expand(v);
            p[2] = l.blue.expand(v);
        }
    }
}

}  // namespace

// An empty list of bands means the whole image. False comes before any row is decoded: either the
// file was refused or the sink declined the size. For each row, rowBuffer must provide room for
// three bytes a pixel.
bool DecodeBmpRows(std::span<const uint8_t> file, std::span<const RowBand> bands, RowSink& sink) {
    const auto layout = ReadLayout(file);
    if (!layout) return false;
    const BmpLayout& l = *layout;
    if (!sink.begin(l.width, l.height)) return false;
    const RowBand all{0, l.height};
    for (const RowBand& band : bands.empty() ? std::span<const RowBand>(&all, 1) : bands) {
        // Bands are clipped to the image: top -5 and bottom 3 give rows 0 to 2. Rows shared by
        // overlapping bands are decoded again for each band.
        for (int y = std::max(band.top, 0); y < std::min(band.bottom, l.height); ++y) {
            DecodeBmpRow(l, file.data() + l.rowOffset(y), sink.rowBuffer(y));
            sink.rowDone(y);
        }
    }
    return true;
}

std::optional<SkinImage> DecodeBmp(std::span<const uint8_t> file) {
    SkinImageSink sink;
    if (!DecodeBmpRows(file, {}, sink)) return std::nullopt;
    // The image is a member of the local sink, so it would be copied without the explicit move.
    return std::move(sink.image);
}

std::optional<MaskRuns> MaskRunsFromBmp(std::span<const uint8_t> file, PackedColour transparent) {
    const auto layout = ReadLayout(file);
    if (!layout) return std::nullopt;
    const BmpLayout& l = *layout;
    // Smaller pixel sizes are refused because the scans below read whole bytes.
    if (l.bitCount != 8 && l.bitCount != 16 && l.bitCount != 24 && l.bitCount != 32) return std::nullopt;

    const uint8_t tr = RedOf(transparent), tg = GreenOf(transparent), tb = BlueOf(transparent);
    // The transparent colour in the file's own pixel layout.
    const uint32_t colourBits = l.red.mask | l.green.mask | l.blue.mask;
    // In the default 16-bit layout, red 255, green 0 and blue 255 pack to 0x7C1F. A pixel of
    // 0xFC1F matches it too, since colourBits removes the unused top bit before the comparison.
    // Packing drops low bits, so nearby colours can share one packed value. For 24 bits the value
    // has the order in which the scan joins the bytes.
    const uint32_t packed = l.bitCount == 24
                                ? static_cast<uint32_t>(tb | (tg << 8) | (tr << 16))
                                : (l.red.pack(tr) | l.green.pack(tg) | l.blue.pack(tb));
    // Palette entries answered once, not once a pixel.
    std::array<bool, 256> opaqueIndex{};
    // All 256 values are filled, so any pixel byte can be looked up; those beyond the palette
    // count as black.
    for (uint32_t i = 0; i < opaqueIndex.size(); ++i) {
        const auto c = PaletteColour(l, i);
        opaqueIndex[i] = !(c[0] == tr && c[1] == tg && c[2] == tb);
    }

    MaskRuns out;
    out.width = l.width;
    out.height = l.height;
    // One loop per pixel size, so that the test of a pixel is a few
    // instructions: masks are read at every window's start.
    auto scan = [&](auto opaqueAt) {
        for (int y = 0; y < l.height; ++y) {
            const uint8_t* row = file.data() + l.rowOffset(y);
            // -1 means that no run is open. Runs are half-open: opaque pixels 2, 3 and 4 give {y,
            // 2, 5}. They are added from top to bottom and from left to right.
            int runStart = -1;
            for (int x = 0; x < l.width; ++x) {
                const bool opaque = opaqueAt(row, x);
                if (opaque && runStart < 0) runStart = x;
                if (!opaque && runStart >= 0) {
                    out.runs.push_back({y, runStart, x});
                    runStart = -1;
                }
            }
            // A run that reaches the right edge meets no transparent pixel to close it, so it ends
            // at the width.
            if (runStart >= 0) out.runs.push_back({y, runStart, l.width});
        }
    };
    switch (l.bitCount) {
        case 8: scan([&](const uint8_t* row, int x) { return opaqueIndex[row[x]]; }); break;
        case 16:
            scan([&](const uint8_t* row, int x) {
                return ((static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8)) & colourBits) != packed);
            });
            break;
        case 24:
            scan([&](const uint8_t* row, int x) {
                const uint8_t* p = row + 3 * x;
                return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) != packed;
            });
            break;
        default:
            scan([&](const uint8_t* row, int x) {
                const uint8_t* p = row + 4 * x;
                const uint32_t raw = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
                return (raw & colourBits) != packed;
            });
            break;
    }
    return out;
}

}  // namespace varkel
