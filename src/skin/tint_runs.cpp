#include "skin/tint_runs.h"

#include <algorithm>
#include <array>

namespace varkel {
namespace {

// Bytes blended per step of the inner loop: a count the compiler turns into
// vector code without a scalar remainder.
constexpr int kStep = 16;

bool NearBlack(const uint8_t* p, int threshold) { return p[0] <= threshold && p[1] <= threshold && p[2] <= threshold; }

// Calls `visit(bytes, count)` for the bytes of each run placed at `origin`,
// clipped to the image, in run order.
template <class Byte, class Visit>
void ForEachRunSpan(Byte* bits, qsizetype stride, QSize size, QPoint origin, std::span<const TintRun> runs,
                    Visit visit) {
    for (const TintRun& run : runs) {
        const int y = origin.y() + run.row;
        const int left = std::max(origin.x() + run.left, 0);
        const int right = std::min(origin.x() + run.left + run.length, size.width());
        if (y < 0 || y >= size.height() || right <= left) continue;
        visit(bits + y * stride + 3 * static_cast<qsizetype>(left), 3 * (right - left));
    }
}

// The colour's share of each byte, alpha * channel, for runs of bytes that
// start at any channel: from index `phase` on for a run starting at channel
// `phase`.
using WeightedColour = std::array<uint16_t, kStep + 2>;
WeightedColour Weighted(PackedColour colour, int alpha) {
    WeightedColour weighted;
    const uint8_t channels[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    for (std::size_t i = 0; i < weighted.size(); ++i) weighted[i] = static_cast<uint16_t>(alpha * channels[i % 3]);
    return weighted;
}

// dst[i] = (weighted + keep * src[i]) / 256 over `bytes` bytes of two
// apart buffers, which lets the compiler use vector code.
void BlendBytes(uint8_t* __restrict dst, const uint8_t* __restrict src, int bytes, const WeightedColour& weighted,
                uint16_t keep) {
    int phase = 0;
    for (; bytes >= kStep; bytes -= kStep, dst += kStep, src += kStep, phase = (phase + kStep) % 3) {
        const uint16_t* w = weighted.data() + phase;
        for (int i = 0; i < kStep; ++i) dst[i] = static_cast<uint8_t>((w[i] + keep * src[i]) >> 8);
    }
    const uint16_t* w = weighted.data() + phase;
    for (int i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>((w[i] + keep * src[i]) >> 8);
}

}  // namespace

TintRuns NearBlackRuns(const QImage& image, const QRect& area, int threshold) {
    TintRuns runs;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uint8_t* row = image.constScanLine(y);
        int x = inside.left();
        while (x <= inside.right()) {
            while (x <= inside.right() && !NearBlack(row + 3 * x, threshold)) ++x;
            const int start = x;
            while (x <= inside.right() && NearBlack(row + 3 * x, threshold)) ++x;
            if (x > start)
                runs.push_back({static_cast<uint16_t>(y - area.top()), static_cast<uint16_t>(start - area.left()),
                                static_cast<uint16_t>(x - start)});
        }
    }
    return runs;
}

std::vector<uint8_t> RunPixels(const QImage& image, QPoint origin, std::span<const TintRun> runs) {
    std::vector<uint8_t> pixels;
    if (image.isNull()) return pixels;
    ForEachRunSpan(image.constBits(), image.bytesPerLine(), image.size(), origin, runs,
                   [&](const uint8_t* p, int bytes) { pixels.insert(pixels.end(), p, p + bytes); });
    return pixels;
}

void BlendRuns(QImage& image, QPoint origin, std::span<const TintRun> runs, std::span<const uint8_t> untinted,
               PackedColour colour, int alpha) {
    if (runs.empty() || image.isNull()) return;
    // alpha * colour + keep * c stays below 65536: 16-bit lanes suffice.
    const auto keep = static_cast<uint16_t>(255 - alpha);
    const WeightedColour weighted = Weighted(colour, alpha);
    std::size_t at = 0;
    // bits() once: each scanLine() would check for sharing.
    ForEachRunSpan(image.bits(), image.bytesPerLine(), image.size(), origin, runs, [&](uint8_t* p, int bytes) {
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(bytes), untinted.size() - at);
        BlendBytes(p, untinted.data() + at, static_cast<int>(count), weighted, keep);
        at += count;
    });
}

}  // namespace varkel
