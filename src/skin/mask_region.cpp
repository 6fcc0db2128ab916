#include "skin/mask_region.h"

#include "profiles/atomic_file.h"

#include <QRect>

#include <algorithm>
#include <span>
#include <vector>

namespace varkel {

QRegion RegionFromMaskRuns(const MaskRuns& runs) {
    // Runs come row by row, left to right: already the banded order that
    // setRects expects, which builds the region in one pass. Rows with the
    // same runs as the row above extend its band: a window's mask is mostly
    // rows alike, and a region of a few bands costs every clip and the X
    // server's shape far less than one of a band per row.
    std::vector<QRect> rects;
    std::span<const MaskRun> band;  // the runs of the band's first row
    int bandTop = 0;
    int bandHeight = 0;
    const auto closeBand = [&] {
        for (const MaskRun& run : band) rects.emplace_back(run.left, bandTop, run.right - run.left, bandHeight);
    };
    const std::span<const MaskRun> all(runs.runs);
    for (std::size_t first = 0; first < all.size();) {
        std::size_t end = first;
        while (end < all.size() && all[end].y == all[first].y) ++end;
        const std::span<const MaskRun> row = all.subspan(first, end - first);
        const auto sameSpans = [&] {
            return std::equal(row.begin(), row.end(), band.begin(), band.end(),
                              [](const MaskRun& a, const MaskRun& b) { return a.left == b.left && a.right == b.right; });
        };
        if (!band.empty() && row.front().y == bandTop + bandHeight && sameSpans()) {
            ++bandHeight;
        } else {
            closeBand();
            band = row;
            bandTop = row.front().y;
            bandHeight = 1;
        }
        first = end;
    }
    closeBand();
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

std::optional<QRegion> RegionFromMaskFile(const QString& path, PackedColour transparent) {
    if (path.isEmpty()) return std::nullopt;
    const auto bytes = ReadWholeFile(path.toStdString());
    if (!bytes) return std::nullopt;
    const auto runs = MaskRunsFromBmp(*bytes, transparent);
    if (!runs) return std::nullopt;
    return RegionFromMaskRuns(*runs);
}

}  // namespace varkel
