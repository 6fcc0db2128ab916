#include "skin/mask_region.h"

#include "profiles/atomic_file.h"

#include <QRect>

#include <vector>

namespace varkel {

QRegion RegionFromMaskRuns(const MaskRuns& runs) {
    // Runs come row by row, left to right: already the banded order that
    // setRects expects, which builds the region in one pass.
    std::vector<QRect> rects;
    rects.reserve(runs.runs.size());
    for (const MaskRun& run : runs.runs) rects.emplace_back(run.left, run.y, run.right - run.left, 1);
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
