#include "skin/tint_runs.h"

#include <algorithm>
#include <array>

namespace varkel {
namespace {

// Bytes blended per step of the inner loop: a count the compiler turns into
// vector code without a scalar remainder.
constexpr int kStep = 16;

bool NearBlack(const uint8_t* p, int threshold) { return p[0] <= threshold && p[1] <= threshold && p[2] <= threshold; }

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

void BlendRuns(QImage& image, QPoint origin, std::span<const TintRun> runs, PackedColour colour, int alpha) {
    if (runs.empty() || image.isNull()) return;
    // alpha * colour + keep * c stays below 65536: 16-bit lanes suffice.
    const auto keep = static_cast<uint16_t>(255 - alpha);
    // The colour's share of each byte: from index `phase` on for a run of
    // bytes that starts at channel `phase`.
    std::array<uint16_t, kStep + 2> weighted;
    const uint8_t channels[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    for (std::size_t i = 0; i < weighted.size(); ++i) weighted[i] = static_cast<uint16_t>(alpha * channels[i % 3]);

    uint8_t* bits = image.bits();  // once: each scanLine() would check for sharing
    const qsizetype stride = image.bytesPerLine();
    const QRect bounds = image.rect();
    for (const TintRun& run : runs) {
        const int y = origin.y() + run.row;
        const int left = std::max(origin.x() + run.left, 0);
        const int right = std::min(origin.x() + run.left + run.length, bounds.width());
        if (y < 0 || y >= bounds.height() || right <= left) continue;
        uint8_t* p = bits + y * stride + 3 * static_cast<qsizetype>(left);
        int bytes = 3 * (right - left);
        int phase = 0;
        for (; bytes >= kStep; bytes -= kStep, p += kStep, phase = (phase + kStep) % 3) {
            const uint16_t* w = weighted.data() + phase;
            for (int i = 0; i < kStep; ++i) p[i] = static_cast<uint8_t>((w[i] + keep * p[i]) >> 8);
        }
        const uint16_t* w = weighted.data() + phase;
        for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>((w[i] + keep * p[i]) >> 8);
    }
}

}  // namespace varkel
