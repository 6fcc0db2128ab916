// The window shape of a skin page, built from its mask file's runs.
#pragma once

#include "skin/bmp_reader.h"

#include <QRegion>
#include <QString>

#include <optional>

namespace varkel {

// One one-pixel-high rectangle per run.
QRegion RegionFromMaskRuns(const MaskRuns& runs);
// The region of a mask file, or nullopt when the file cannot be read or has
// a depth other than 8, 16, 24 or 32 bits.
std::optional<QRegion> RegionFromMaskFile(const QString& path, PackedColour transparent);

}  // namespace varkel
