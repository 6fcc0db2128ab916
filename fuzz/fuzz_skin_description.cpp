// Skin description files: the sections, the order of the control lines and
// every value's fields, then the geometry each line gives.
#include "skin/skin_description.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const varkel::SkinDescription d = varkel::ParseSkinDescription({data, size});
    for (const varkel::ControlLine& line : d.controls) {
        const varkel::ControlGeometry g = varkel::GeometryOf(line);
        if (g.rect.width() <= 0 || g.rect.height() <= 0) __builtin_trap();
    }
    return 0;
}
